// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/body_framing.h"

#include <stdlib.h>
#include <strings.h>

#include "devhost/app/request_fields.h"

namespace devhost
{

namespace
{

using Part = BodyScan::Part;

BodyState refuse(HeadRefusal *refusal, int status, const std::string &message)
{
    *refusal = {status, message};
    return BodyState::REFUSED;
}

bool refuseFraming(HeadRefusal *refusal, int status, const std::string &message)
{
    *refusal = {status, message};
    return false;
}

std::string trimmed(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t");
    // Past this check the text holds a character that is not blank, so find_last_not_of below
    // cannot fail.
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Visible characters, spaces and tabs: what a chunk extension or a trailer line may hold.
bool isFieldText(const std::string &text)
{
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up pass; as a negative char they would count as below
        // 0x20 and be refused.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

size_t hexDigitsAtStart(const std::string &line)
{
    size_t count = 0;
    while (count < line.size() && hexValue(line[count]) >= 0)
        ++count;
    return count;
}

// The line still coming may end in the CR of its line end.
size_t partialLength(const std::string &in)
{
    return !in.empty() && in.back() == '\r' ? in.size() - 1 : in.size();
}

// Serves both a line still arriving and a whole one: INCOMPLETE here says only that no limit is
// passed, and callers with a whole line look for REFUSED alone.
BodyState checkChunkLine(const std::string &line, size_t length, HeadRefusal *refusal)
{
    // The digits first: a run of them passes their limit before the line's.
    if (hexDigitsAtStart(line) > MAX_CHUNK_SIZE_DIGITS)
        return refuse(refusal, 400,
                      "chunk size too long: at most " + std::to_string(MAX_CHUNK_SIZE_DIGITS) +
                          " hex digits");
    if (length > MAX_CHUNK_LINE)
        return refuse(refusal, 400,
                      "chunk line too long: at most " + std::to_string(MAX_CHUNK_LINE) + " bytes");
    return BodyState::INCOMPLETE;
}

BodyState checkTrailer(size_t size, HeadRefusal *refusal)
{
    if (size <= MAX_TRAILER_SIZE)
        return BodyState::INCOMPLETE;
    return refuse(refusal, 431,
                  "request trailer too large: at most " + std::to_string(MAX_TRAILER_SIZE) +
                      " bytes");
}

BodyState takeData(std::string *in, BodyScan *scan, std::string *body, HeadRefusal *refusal)
{
    // Takes whichever is shorter, the input at hand or what the part still lacks. With 5 remaining
    // and 3 bytes in the input, 3 are moved, 2 remain and the result is INCOMPLETE; bytes beyond
    // the part stay in the input.
    const size_t take = static_cast<size_t>(
        std::min<unsigned long long>(scan->remaining, static_cast<unsigned long long>(in->size())));
    // Checked before the append, so the body never grows past the limit here. A Content-Length
    // above it is refused only once the bytes at hand would cross it, since frameBody does not
    // compare the length.
    if (body->size() + take > MAX_BODY_SIZE)
        return refuse(refusal, 413, "");
    body->append(*in, 0, take);
    in->erase(0, take);
    scan->remaining -= take;
    return scan->remaining == 0 ? BodyState::COMPLETE : BodyState::INCOMPLETE;
}

// "size[;extension...]": the size of the chunk that follows; 0 for the last.
BodyState takeChunkLine(std::string *in, BodyScan *scan, const std::string &body,
                        HeadRefusal *refusal)
{
    const size_t end = in->find("\r\n");
    // Nothing is erased while the line end is missing, so the next call reads the line again from
    // its start. The limits apply already now, or an endless line would pile up in the input.
    if (end == std::string::npos)
        return checkChunkLine(*in, partialLength(*in), refusal);
    const std::string line = in->substr(0, end);
    if (checkChunkLine(line, line.size(), refusal) == BodyState::REFUSED)
        return BodyState::REFUSED;
    const size_t digits = hexDigitsAtStart(line);
    const std::string extension = trimmed(line.substr(digits));
    // "5", "5;a=b" and "5 ;a" pass, the blanks around the extension being trimmed. "5x" has text
    // after the digits that does not start with a semicolon, and ";a" has no digits: both are
    // refused.
    if (digits == 0 || (!extension.empty() && extension[0] != ';') || !isFieldText(extension))
        return refuse(refusal, 400, "malformed chunk line");
    // checkChunkLine has let through at most 16 hex digits, which fit 64 bits, so strtoull cannot
    // overflow.
    const unsigned long long size = strtoull(line.substr(0, digits).c_str(), nullptr, 16);
    // Refuses a chunk by its announced size, before any of its data is taken. Subtracting avoids
    // the overflow that adding a huge size could cause, and takeData keeps the body within the
    // limit. With 8000 bytes held, a size of c0 (192) passes and c1 is refused.
    if (size > MAX_BODY_SIZE - body.size())
        return refuse(refusal, 413, "");
    in->erase(0, end + 2);
    scan->remaining = size;
    scan->part = size == 0 ? Part::TRAILER : Part::CHUNK_DATA;
    return BodyState::COMPLETE;
}

// One trailer line, or the empty line that ends the body. The fields are read and dropped.
BodyState takeTrailerLine(std::string *in, BodyScan *scan, HeadRefusal *refusal)
{
    const size_t end = in->find("\r\n");
    // trailerSize counts the lines already erased from the input; the unfinished line is added for
    // this check only, since it will be counted in full when its end arrives.
    if (end == std::string::npos)
        return checkTrailer(scan->trailerSize + partialLength(*in), refusal);
    scan->trailerSize += end + 2;
    if (checkTrailer(scan->trailerSize, refusal) == BodyState::REFUSED)
        return BodyState::REFUSED;
    const std::string line = in->substr(0, end);
    in->erase(0, end + 2);
    if (line.empty()) {
        scan->part = Part::DONE;
        return BodyState::COMPLETE;
    }
    // A blank before the colon is refused, whether it starts the line, as in a folded one, or
    // stands in or after the name. Without any blank, find_first_of gives npos, which is never
    // below colon.
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos || !isFieldText(line) ||
        line.find_first_of(" \t") < colon)
        return refuse(refusal, 400, "malformed trailer line");
    return BodyState::COMPLETE;
}

// One step of the framing: COMPLETE when its part is done and the next may follow.
BodyState takePart(std::string *in, BodyScan *scan, std::string *body, HeadRefusal *refusal)
{
    switch (scan->part) {
    case Part::LENGTH: {
        const BodyState state = takeData(in, scan, body, refusal);
        if (state == BodyState::COMPLETE)
            scan->part = Part::DONE;
        return state;
    }
    case Part::CHUNK_LINE:
        return takeChunkLine(in, scan, *body, refusal);
    case Part::CHUNK_DATA: {
        const BodyState state = takeData(in, scan, body, refusal);
        if (state == BodyState::COMPLETE)
            scan->part = Part::CHUNK_END;
        return state;
    }
    case Part::CHUNK_END:
        // Compares only as many bytes as have arrived: an empty input or a lone CR matches so far
        // and waits below, while a wrong first byte is refused at once.
        if (in->compare(0, 2, "\r\n", 0, std::min<size_t>(2, in->size())) != 0)
            return refuse(refusal, 400, "chunk data longer than its size");
        if (in->size() < 2)
            return BodyState::INCOMPLETE;
        in->erase(0, 2);
        scan->part = Part::CHUNK_LINE;
        return BodyState::COMPLETE;
    case Part::TRAILER:
        return takeTrailerLine(in, scan, refusal);
    case Part::DONE:
        return BodyState::COMPLETE;
    }
    return BodyState::COMPLETE;
}

} // namespace

bool frameBody(unsigned version, const std::vector<std::string> &transferEncodings,
               unsigned long long contentLength, BodyScan *scan, HeadRefusal *refusal)
{
    *scan = BodyScan();
    // Without a transfer coding the length alone decides. A length of 0 is DONE from the start, so
    // takeBody then returns COMPLETE without touching the input.
    if (transferEncodings.empty()) {
        scan->part = contentLength == 0 ? Part::DONE : Part::LENGTH;
        scan->remaining = contentLength;
        return true;
    }
    // An HTTP/1.0 server would read the body by its length, or up to the close.
    if (version < 11)
        return refuseFraming(refusal, 400, "Transfer-Encoding in an HTTP/1.0 request");
    std::vector<std::string> codings;
    for (const std::string &value : transferEncodings) {
        size_t start = 0;
        // start may equal the size, where substr still gives an empty string; the step past the
        // last comma then ends the loop. Empty elements are skipped, so "gzip, , chunked" yields
        // two codings, and several header values join into one list in their order.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            const std::string coding = trimmed(value.substr(start, comma - start));
            if (!coding.empty())
                codings.push_back(coding);
            start = comma + 1;
        }
    }
    if (codings.empty())
        return refuseFraming(refusal, 400, "Transfer-Encoding names no coding");
    // The order of codings is checked before their support, which decides the status: "chunked,
    // gzip" and "chunked, chunked" get 400 here, "gzip, chunked" passes on to the 501 below.
    for (size_t i = 0; i < codings.size(); ++i) {
        if (strcasecmp(codings[i].c_str(), "chunked") != 0)
            continue;
        if (i + 1 < codings.size())
            return refuseFraming(refusal, 400, "chunked is not the last transfer coding");
    }
    for (const std::string &coding : codings)
        if (strcasecmp(coding.c_str(), "chunked") != 0)
            return refuseFraming(
                refusal, 501, "transfer coding \"" + coding + "\" is not supported: only chunked");
    scan->part = Part::CHUNK_LINE;
    return true;
}

BodyState takeBody(std::string *in, BodyScan *scan, std::string *body, HeadRefusal *refusal)
{
    // Runs steps until one lacks input or refuses. Chunks cycle through CHUNK_LINE, CHUNK_DATA and
    // CHUNK_END until a size of 0 leads to TRAILER and its empty line to DONE:
    // "3\r\nabc\r\n0\r\n\r\n" appends "abc". All progress is kept in *scan, *in and *body, so the
    // caller must pass the same three again after INCOMPLETE.
    while (scan->part != Part::DONE) {
        const BodyState state = takePart(in, scan, body, refusal);
        if (state != BodyState::COMPLETE)
            return state;
    }
    return BodyState::COMPLETE;
}

} // namespace devhost
