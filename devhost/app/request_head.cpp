// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/request_head.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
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

// The header's name as the client may write it, in any case.
constexpr char CONTENT_LENGTH[] = "content-length";
constexpr size_t CONTENT_LENGTH_NAME = sizeof CONTENT_LENGTH - 1;
// Every number of this many decimal digits fits the length; some of one digit more do not.
constexpr size_t MAX_LENGTH_DIGITS = std::numeric_limits<unsigned long long>::digits10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The request line's first two blanks among in's bytes before end, where the scan had not
// looked yet.
void noteRequestLine(const std::string &in, size_t end, HeadScan *scan)
{
    for (size_t at = scan->blanksSearched; at < end && scan->targetEnd == std::string::npos; ++at) {
        if (in[at] != ' ')
            continue;
        if (scan->methodEnd == std::string::npos)
            scan->methodEnd = at;
        else
            scan->targetEnd = at;
    }
    scan->blanksSearched = end;
}

// A header line, [start, end) of in: "Content-Length:value" is counted and its value kept.
void noteHeaderLine(const std::string &in, size_t start, size_t end, HeadScan *scan)
{
    if (end - start <= CONTENT_LENGTH_NAME || in[start + CONTENT_LENGTH_NAME] != ':' ||
        strncasecmp(in.data() + start, CONTENT_LENGTH, CONTENT_LENGTH_NAME) != 0)
        return;
    size_t valueStart = start + CONTENT_LENGTH_NAME + 1;
    size_t valueEnd = end;
    while (valueStart < valueEnd && isBlank(in[valueStart]))
        ++valueStart;
    while (valueEnd > valueStart && isBlank(in[valueEnd - 1]))
        --valueEnd;
    ++scan->contentLengths;
    scan->lengthStart = valueStart;
    scan->lengthEnd = valueEnd;
}

// The request line's end as far as the scan read it: its line end, or where the bytes stop.
size_t requestLineEndOf(const std::string &in, const HeadScan &scan)
{
    return std::min(scan.requestLineDone ? scan.requestLineEnd : in.size(), MAX_REQUEST_LINE);
}

} // namespace

HeadState scanHead(const std::string &in, HeadScan *scan, size_t *headSize, HeadRefusal *refusal)
{
    for (;;) {
        size_t end = in.find("\r\n", scan->lineStart);
        if (end == std::string::npos)
            break;
        const size_t start = scan->lineStart;
        size_t length = end - start;
        scan->lineStart = end + 2;
        if (!scan->requestLineDone) {
            noteRequestLine(in, end, scan);
            scan->requestLineDone = true;
            scan->requestLineEnd = end;
            if (checkRequestLine(length, refusal) == HeadState::REFUSED)
                return HeadState::REFUSED;
            continue;
        }
        if (length == 0) {
            *headSize = scan->lineStart;
            return HeadState::COMPLETE;
        }
        noteHeaderLine(in, start, end, scan);
        scan->headersSize += length + 2;
        if (checkHeaderLine(length, scan->headersSize, refusal) == HeadState::REFUSED)
            return HeadState::REFUSED;
    }
    // The line still coming may end in the CR of its line end.
    size_t partial = in.size() - scan->lineStart;
    size_t length = partial > 0 && in.back() == '\r' ? partial - 1 : partial;
    if (!scan->requestLineDone) {
        noteRequestLine(in, in.size(), scan);
        return checkRequestLine(length, refusal);
    }
    return checkHeaderLine(length, scan->headersSize + length, refusal);
}

std::string methodOf(const std::string &in, const HeadScan &scan)
{
    return in.substr(0, std::min(scan.methodEnd, requestLineEndOf(in, scan)));
}

std::string targetOf(const std::string &in, const HeadScan &scan)
{
    const size_t end = requestLineEndOf(in, scan);
    if (scan.methodEnd >= end)
        return "";
    return in.substr(scan.methodEnd + 1, std::min(scan.targetEnd, end) - scan.methodEnd - 1);
}

bool contentLengthOf(const std::string &in, const HeadScan &scan, unsigned long long *length,
                     std::string *problem)
{
    *length = 0;
    if (scan.contentLengths == 0)
        return true;
    if (scan.contentLengths > 1) {
        *problem = "Content-Length given twice";
        return false;
    }
    const std::string text = in.substr(scan.lengthStart, scan.lengthEnd - scan.lengthStart);
    if (text.empty() || text.size() > MAX_LENGTH_DIGITS ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        *problem = "Content-Length \"" + text + "\" is not a number";
        return false;
    }
    *length = strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool parseHead(const std::string &in, const HeadScan &scan, Request *request,
               unsigned long long *contentLength, BodyScan *body, HeadRefusal *refusal)
{
    namespace http = boost::beast::http;
    std::string problem;
    if (!contentLengthOf(in, scan, contentLength, &problem)) {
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
    // A complete head's scan stopped just past its empty line.
    parser.put(boost::asio::buffer(in.data(), scan.lineStart), ec);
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
