// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/request_reader.h"

#include <strings.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "devhost/app/request_fields.h"

namespace devhost
{

namespace
{

namespace http = boost::beast::http;
using boost::beast::error_code;
using boost::beast::string_view;

// The parser's own bound is the largest head within the limits below, which are judged first.
constexpr size_t MAX_HEAD = MAX_REQUEST_LINE + 2 + MAX_HEADERS_SIZE + 2;
// Every number of this many decimal digits fits the length; some of one digit more do not.
constexpr size_t MAX_LENGTH_DIGITS = std::numeric_limits<unsigned long long>::digits10;

ReadState refuse(HttpAnswer *refusal, HttpAnswer answer)
{
    *refusal = std::move(answer);
    return ReadState::REFUSED;
}

HttpAnswer overLimit(int status, const char *what, size_t limit, const char *unit)
{
    return errorAnswer(status, std::string(what) + ": at most " + std::to_string(limit) + unit);
}

// The line still coming may end in the CR of its line end.
size_t partialLength(const std::string &in)
{
    return !in.empty() && in.back() == '\r' ? in.size() - 1 : in.size();
}

std::string trimmed(string_view text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == string_view::npos)
        return "";
    return std::string(text.substr(start, text.find_last_not_of(" \t") - start + 1));
}

// The parser's refusal of a Content-Length: the field's line starts where the parser stopped.
std::string contentLengthProblem(const std::string &in, size_t stop, const RequestHead &head)
{
    if (head.count(http::field::content_length) > 0)
        return "Content-Length given twice";
    if (head.count(http::field::transfer_encoding) > 0)
        return "Content-Length and Transfer-Encoding together";
    const size_t colon = std::min(in.find(':', stop), in.size());
    const size_t end = std::min(in.find("\r\n", colon), in.size());
    return "Content-Length \"" + trimmed(string_view(in).substr(colon + 1, end - colon - 1)) +
           "\" is not a number";
}

// The one place Beast's error codes become refusals; in and stop: the input the parser was given
// and where it stopped in it.
ReadState beastRefusal(error_code ec, const std::string &in, size_t stop,
                       const RequestParser &parser, HttpAnswer *refusal)
{
    if (ec == http::error::header_limit || ec == http::error::need_more)
        return refuse(refusal, overLimit(431, "request head too large", MAX_HEAD, " bytes"));
    if (ec == http::error::body_limit)
        return refuse(refusal, errorAnswer(413));
    if (ec == http::error::bad_content_length)
        return refuse(refusal, errorAnswer(400, contentLengthProblem(in, stop, parser.get())));
    if (ec == http::error::bad_transfer_encoding)
        return refuse(refusal,
                      errorAnswer(400, parser.get().count(http::field::content_length) > 0
                                           ? "Content-Length and Transfer-Encoding together"
                                           : "chunked is not the last transfer coding"));
    return refuse(refusal, errorAnswer(400, (parser.is_header_done() ? "malformed chunked body: "
                                                                     : "malformed request: ") +
                                                ec.message()));
}

// The request line, and the header lines together once it has ended, on the head's held bytes.
ReadState checkHeldHead(const std::string &in, size_t held, RequestRead *read, HttpAnswer *refusal)
{
    if (read->requestLineEnd == std::string::npos) {
        read->requestLineEnd = in.find("\r\n", read->searched);
        read->searched = in.empty() ? 0 : in.size() - 1;
    }
    const size_t lineEnd = read->requestLineEnd;
    if ((lineEnd == std::string::npos ? held : lineEnd) > MAX_REQUEST_LINE)
        return refuse(refusal, overLimit(414, "request line too long", MAX_REQUEST_LINE, " bytes"));
    if (lineEnd != std::string::npos && held - lineEnd - 2 > MAX_HEADERS_SIZE)
        return refuse(refusal, overLimit(431, "request headers too large", MAX_HEADERS_SIZE,
                                         " bytes in all"));
    return ReadState::MORE;
}

// What the parser let through of a head it read whole: each header line within its limit (the
// parser keeps a field without the blanks around its value: its line is at least this), one
// Content-Length of decimal digits, and chunked alone as a transfer coding (400 when chunked is
// not the last or the request is HTTP/1.0, 501 for any other).
ReadState checkHead(const RequestHead &head, HttpAnswer *refusal)
{
    for (const auto &field : head)
        if (field.name_string().size() + 1 + field.value().size() > MAX_HEADER_LINE)
            return refuse(refusal,
                          overLimit(400, "header line too long", MAX_HEADER_LINE, " bytes"));
    const auto lengths = head.equal_range(http::field::content_length);
    if (lengths.first != lengths.second) {
        if (std::next(lengths.first) != lengths.second)
            return refuse(refusal, errorAnswer(400, "Content-Length given twice"));
        const std::string text = trimmed(lengths.first->value());
        if (text.empty() || text.size() > MAX_LENGTH_DIGITS ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return refuse(refusal,
                          errorAnswer(400, "Content-Length \"" + text + "\" is not a number"));
    }
    const auto encodings = head.equal_range(http::field::transfer_encoding);
    if (encodings.first == encodings.second)
        return ReadState::MORE;
    std::vector<std::string> codings;
    for (auto it = encodings.first; it != encodings.second; ++it) {
        const string_view value = it->value();
        for (size_t start = 0; start <= value.size();) {
            const size_t comma = std::min(value.find(',', start), value.size());
            const std::string coding = trimmed(value.substr(start, comma - start));
            if (!coding.empty())
                codings.push_back(coding);
            start = comma + 1;
        }
    }
    // An HTTP/1.0 server would read the body by its length, or up to the close.
    if (head.version() < 11)
        return refuse(refusal, errorAnswer(400, "Transfer-Encoding in an HTTP/1.0 request"));
    if (codings.empty())
        return refuse(refusal, errorAnswer(400, "Transfer-Encoding names no coding"));
    for (size_t i = 0; i + 1 < codings.size(); ++i)
        if (strcasecmp(codings[i].c_str(), "chunked") == 0)
            return refuse(refusal, errorAnswer(400, "chunked is not the last transfer coding"));
    for (const std::string &coding : codings)
        if (strcasecmp(coding.c_str(), "chunked") != 0)
            return refuse(refusal, errorAnswer(501, "transfer coding \"" + coding +
                                                        "\" is not supported: only chunked"));
    return ReadState::MORE;
}

// Beast 1.74 bounds a chunk line and a trailer only by the buffer's size: they are bounded here,
// on the bytes held at the byte past the limit and on the line the parser read
// (chunk_limits_test.cpp, "17 hex digits" in request_reader_test.cpp).
ReadState checkChunkLine(size_t digits, size_t length, HttpAnswer *refusal)
{
    // The digits first: a run of them passes their limit before the line's.
    if (digits > MAX_CHUNK_SIZE_DIGITS)
        return refuse(refusal,
                      overLimit(400, "chunk size too long", MAX_CHUNK_SIZE_DIGITS, " hex digits"));
    if (length > MAX_CHUNK_LINE)
        return refuse(refusal, overLimit(400, "chunk line too long", MAX_CHUNK_LINE, " bytes"));
    return ReadState::MORE;
}

ReadState checkTrailer(size_t size, HttpAnswer *refusal)
{
    if (size <= MAX_TRAILER_SIZE)
        return ReadState::MORE;
    return refuse(refusal, overLimit(431, "request trailer too large", MAX_TRAILER_SIZE, " bytes"));
}

// The chunk line the parser reads: its extensions follow its size's digits in the input.
void checkChunkHeader(RequestRead *read, std::uint64_t size, string_view extensions, error_code &ec)
{
    const char *lineStart = extensions.data();
    while (lineStart > read->base && hexValue(lineStart[-1]) >= 0)
        --lineStart;
    const size_t digits = static_cast<size_t>(extensions.data() - lineStart);
    if (checkChunkLine(digits, digits + extensions.size(), &read->refusal) == ReadState::REFUSED)
        ec = http::error::bad_chunk;
    else if (size == 0)
        read->trailerStart =
            static_cast<size_t>(extensions.data() + extensions.size() + 2 - read->base);
    else
        read->chunkSeen = true;
}

// Beast 1.74 looks for the closing quote of a quoted extension value past the line's end: it
// holds such a chunk line whole once its line end came, which no later byte can make right, and
// counts the chunk's size against the body's limit again on every read of it. A chunk line held
// whole is refused, as the parser refuses it whole (request_reader_test.cpp, "a quoted extension
// not closed on its line").
ReadState refuseHeldChunkLine(const RequestParser &parser, HttpAnswer *refusal)
{
    return beastRefusal(http::error::bad_chunk_extension, "", 0, parser, refusal);
}

// Beast 1.74 frames some heads differently whole and cut (one with bare line feeds): given a
// part, it reads the lines that came and refuses some bad heads at once that, cut otherwise, it
// waits for. It is given the head once it is in whole: where it ends, npos until then
// (request_reader_test.cpp, "line ends without their CR").
size_t wholeHeadEnd(const std::string &in, RequestRead *read)
{
    const size_t end = in.find("\r\n\r\n", read->headSearched);
    if (end == std::string::npos)
        read->headSearched = in.size() < 3 ? 0 : in.size() - 3;
    return end;
}

// Beast 1.74 asserts (n >= 5 in parse_chunk_header) when it is given less than the trailer's end
// after the last chunk's line: waiting with the last chunk, it is given the trailer once it is in
// whole (request_reader_test.cpp, "no chunk but the last" in pieces of one byte).
bool trailerStillComing(const std::string &in, const RequestRead &read)
{
    return read.lastChunkHeld && in.find("\r\n\r\n") == std::string::npos;
}

// What the parser holds of a chunked body while it waits: the line end after a chunk's data, a
// chunk line still coming, or the last chunk's line and the trailer still coming.
ReadState checkHeldBody(const std::string &in, RequestRead *read, HttpAnswer *refusal)
{
    const size_t start = read->chunkSeen && in.compare(0, 2, "\r\n") == 0 ? 2 : 0;
    const size_t end = in.find("\r\n", start);
    const size_t lineEnd = end == std::string::npos ? partialLength(in) : end;
    if (lineEnd < start)
        return ReadState::MORE;
    size_t digits = 0;
    while (start + digits < lineEnd && hexValue(in[start + digits]) >= 0)
        ++digits;
    if (checkChunkLine(digits, lineEnd - start, refusal) == ReadState::REFUSED)
        return ReadState::REFUSED;
    if (end == std::string::npos)
        return ReadState::MORE;
    // The parser takes a chunk line once its line end comes (after the chunk before it has
    // ended), and waits with the last.
    const bool afterChunk = !read->chunkSeen || start == 2;
    read->lastChunkHeld =
        afterChunk && digits > 0 && in.find_first_not_of('0', start) == start + digits;
    if (checkTrailer(partialLength(in) - end - 2, refusal) == ReadState::REFUSED)
        return ReadState::REFUSED;
    // Bytes other than the line end after a chunk's data: the parser refuses them itself once it
    // holds four.
    if (!afterChunk || (read->lastChunkHeld && in.find("\r\n\r\n", end) == std::string::npos))
        return ReadState::MORE;
    return refuseHeldChunkLine(*read->parser, refusal);
}

} // namespace

void startRequest(RequestRead *read)
{
    read->parser.reset();
    read->requestLineEnd = std::string::npos;
    read->searched = read->headSearched = read->trailerStart = 0;
    read->chunkSeen = read->lastChunkHeld = false;
    read->refusal = HttpAnswer();
    read->refusal.status = 0;
    read->onChunkHeader = [read](std::uint64_t size, string_view extensions, error_code &ec) {
        checkChunkHeader(read, size, extensions, ec);
    };
    read->parser.emplace();
    read->parser->header_limit(static_cast<std::uint32_t>(MAX_HEAD));
    // The body's length is judged with the rest of the head, when it is routed: a limit here
    // would refuse every body too large before the answer that says whether it may come.
    read->parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    read->parser->eager(false);
    read->parser->on_chunk_header(read->onChunkHeader);
}

ReadState readHead(std::string *in, RequestRead *read, HttpAnswer *refusal)
{
    // Until the head is in whole, the request line and the headers are bounded on the bytes held.
    const size_t headEnd = wholeHeadEnd(*in, read);
    if (headEnd == std::string::npos)
        return checkHeldHead(*in, partialLength(*in), read, refusal);
    // Up to the last header line's end.
    if (checkHeldHead(*in, headEnd + 2, read, refusal) == ReadState::REFUSED)
        return ReadState::REFUSED;
    RequestParser &parser = *read->parser;
    error_code ec;
    const size_t used = parser.put(boost::asio::buffer(*in), ec);
    if (ec)
        return beastRefusal(ec, *in, used, parser, refusal);
    if (checkHead(parser.get().base(), refusal) == ReadState::REFUSED)
        return ReadState::REFUSED;
    in->erase(0, used);
    parser.body_limit(static_cast<std::uint64_t>(MAX_BODY_SIZE));
    parser.eager(true);
    return ReadState::DONE;
}

ReadState readBody(std::string *in, RequestRead *read, HttpAnswer *refusal)
{
    RequestParser &parser = *read->parser;
    if (parser.content_length() && *parser.content_length() > MAX_BODY_SIZE)
        return refuse(refusal, errorAnswer(413));
    if (parser.is_done())
        return ReadState::DONE;
    if (trailerStillComing(*in, *read))
        return checkHeldBody(*in, read, refusal);
    error_code ec;
    read->base = in->data();
    const size_t used = parser.put(boost::asio::buffer(*in), ec);
    read->base = nullptr;
    if (read->refusal.status != 0)
        return refuse(refusal, read->refusal);
    if (ec && ec != http::error::need_more)
        return beastRefusal(ec, *in, used, parser, refusal);
    if (parser.is_done() && parser.chunked() &&
        checkTrailer(used - read->trailerStart, refusal) == ReadState::REFUSED)
        return ReadState::REFUSED;
    in->erase(0, used);
    if (parser.is_done())
        return ReadState::DONE;
    return parser.chunked() ? checkHeldBody(*in, read, refusal) : ReadState::MORE;
}

void requestLineOf(const std::string &in, const RequestRead &read, std::string *method,
                   std::string *target)
{
    if (read.parser && read.parser->is_header_done()) {
        *method = std::string(read.parser->get().method_string());
        *target = std::string(read.parser->get().target());
        return;
    }
    const size_t end = std::min({in.find("\r\n"), in.size(), MAX_REQUEST_LINE});
    const size_t methodEnd = std::min(in.find(' '), end);
    *method = in.substr(0, methodEnd);
    target->clear();
    if (methodEnd < end)
        *target =
            in.substr(methodEnd + 1, std::min(in.find(' ', methodEnd + 1), end) - methodEnd - 1);
}

} // namespace devhost
