#include "devhost/app/request_head.h"

#include <stdlib.h>
#include <strings.h>

#include <limits>

#include "devhost/app/body_framing.h"

namespace devhost
{

namespace
{

HeadState refuse(HeadRefusal *refusal, int status, const std::string &message)
{
    *refusal = {status, message};
    return HeadState::REFUSED;
}

HeadState checkRequestLine(size_t length, HeadRefusal *refusal)
{
    if (length <= MAX_REQUEST_LINE)
        return HeadState::INCOMPLETE;
    return refuse(refusal, 414,
                  "request line too long: at most " + std::to_string(MAX_REQUEST_LINE) + " bytes");
}

HeadState checkHeaderLine(size_t length, size_t headersSize, HeadRefusal *refusal)
{
    if (length > MAX_HEADER_LINE)
        return refuse(refusal, 400,
                      "header line too long: at most " + std::to_string(MAX_HEADER_LINE) +
                          " bytes");
    if (headersSize > MAX_HEADERS_SIZE)
        return refuse(refusal, 431,
                      "request headers too large: at most " + std::to_string(MAX_HEADERS_SIZE) +
                          " bytes in all");
    return HeadState::INCOMPLETE;
}

std::string trimmed(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

} // namespace

HeadState scanHead(const std::string &in, HeadScan *scan, size_t *headSize, HeadRefusal *refusal)
{
    for (;;) {
        size_t end = in.find("\r\n", scan->lineStart);
        if (end == std::string::npos)
            break;
        size_t length = end - scan->lineStart;
        scan->lineStart = end + 2;
        if (!scan->requestLineDone) {
            scan->requestLineDone = true;
            if (checkRequestLine(length, refusal) == HeadState::REFUSED)
                return HeadState::REFUSED;
            continue;
        }
        if (length == 0) {
            *headSize = scan->lineStart;
            return HeadState::COMPLETE;
        }
        scan->headersSize += length + 2;
        if (checkHeaderLine(length, scan->headersSize, refusal) == HeadState::REFUSED)
            return HeadState::REFUSED;
    }
    // The line still coming may end in the CR of its line end.
    size_t partial = in.size() - scan->lineStart;
    size_t length = partial > 0 && in.back() == '\r' ? partial - 1 : partial;
    if (!scan->requestLineDone)
        return checkRequestLine(length, refusal);
    return checkHeaderLine(length, scan->headersSize + length, refusal);
}

bool contentLengthOf(const std::string &head, unsigned long long *length, std::string *problem)
{
    *length = 0;
    int count = 0;
    std::string text;
    // The first line is the request line; a header line is "name:value".
    size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        start += 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos && colon == 14 &&
            strncasecmp(line.c_str(), "content-length", 14) == 0) {
            ++count;
            text = trimmed(line.substr(colon + 1));
        }
        start = end;
    }
    if (count == 0)
        return true;
    if (count > 1) {
        *problem = "Content-Length given twice";
        return false;
    }
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        *problem = "Content-Length \"" + text + "\" is not a number";
        return false;
    }
    *length = strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool parseHead(const std::string &head, Request *request, unsigned long long *contentLength,
               BodyScan *body, HeadRefusal *refusal)
{
    namespace http = boost::beast::http;
    std::string problem;
    if (!contentLengthOf(head, contentLength, &problem)) {
        *refusal = {400, problem};
        return false;
    }
    http::request_parser<http::string_body> parser;
    parser.header_limit(std::numeric_limits<std::uint32_t>::max());
    // The length is judged later, with the rest of the head (none: a limit here would refuse
    // every body too large before the answer that says so).
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // The parser reads the head alone; the body is framed by takeBody.
    boost::system::error_code ec;
    parser.put(boost::asio::buffer(head), ec);
    if (ec || !parser.is_header_done()) {
        *refusal = {400, "malformed request: " + ec.message()};
        return false;
    }
    *request = parser.release();
    std::vector<std::string> transferEncodings;
    auto range = request->equal_range(http::field::transfer_encoding);
    for (auto it = range.first; it != range.second; ++it)
        transferEncodings.emplace_back(it->value());
    return frameBody(request->version(), transferEncodings, *contentLength, body, refusal);
}

} // namespace devhost
