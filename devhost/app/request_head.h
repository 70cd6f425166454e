// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The head of an HTTP request (its request line and header lines) as it arrives on a connection,
// checked against the host's limits while it comes, so that an oversized head is refused as
// soon as it is seen rather than read to its end.
#pragma once

#include <stddef.h>

#include <string>

#include <boost/beast/http.hpp>

namespace devhost
{

using RequestHead = boost::beast::http::request_header<>;
using Request = boost::beast::http::request<boost::beast::http::string_body>;

struct BodyScan;

constexpr size_t MAX_REQUEST_LINE = 8192;
constexpr size_t MAX_HEADER_LINE = 8192;
// All header lines together, line ends included; a browser sends under 2 KB.
constexpr size_t MAX_HEADERS_SIZE = 16384;

// Where the scan of a head stopped, kept between reads of the same head, and what it noted on the
// way as offsets into the head: the request line's first two blanks (the method ends at the
// first, the target at the next) and the Content-Length header lines.
struct HeadScan {
    size_t lineStart = 0;
    size_t headersSize = 0;
    bool requestLineDone = false;
    size_t requestLineEnd = 0; // once done: where its line end starts
    size_t blanksSearched = 0; // how far the request line was searched for blanks
    size_t methodEnd = std::string::npos;
    size_t targetEnd = std::string::npos;
    int contentLengths = 0; // header lines named Content-Length
    size_t lengthStart = 0; // the last one's value, blanks around it left out
    size_t lengthEnd = 0;
};

enum class HeadState { INCOMPLETE, COMPLETE, REFUSED };

struct HeadRefusal {
    int status = 0;
    std::string message;
};

// Looks at the bytes of in that the last call had not finished. COMPLETE with *headSize, the
// head's length up to and with its empty line; REFUSED with 414 (request line), 400 (one header
// line) or 431 (all header lines).
HeadState scanHead(const std::string &in, HeadScan *scan, size_t *headSize, HeadRefusal *refusal);

// The request line's method and target as scan read them from in (as it was at the scan): of a
// line still coming, what came of it; of a line too long, its first MAX_REQUEST_LINE bytes. No
// blank: the whole line is the method and the target is empty.
std::string methodOf(const std::string &in, const HeadScan &scan);
std::string targetOf(const std::string &in, const HeadScan &scan);

// The body's length as the client gave it in the head that scan read from in: no Content-Length
// is 0; one of decimal digits is its value; anything else is refused with a message.
bool contentLengthOf(const std::string &in, const HeadScan &scan, unsigned long long *length,
                     std::string *problem);

// The head that scanHead found complete at the start of in, parsed: the request without its body,
// the body's length as given (0 for none or chunks) and how the body is framed. False, with a 400
// or 501.
bool parseHead(const std::string &in, const HeadScan &scan, Request *request,
               unsigned long long *contentLength, BodyScan *body, HeadRefusal *refusal);

} // namespace devhost
