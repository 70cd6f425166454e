// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// One request as it arrives on a connection, read by Beast's parser from the head's first byte
// to the body's last, with the host's limits: what the host holds while it waits for more is
// bounded whatever the client sends (a request line, headers, a chunk line, a trailer or a chunk
// size that never ends), and the byte past a limit is refused as soon as it comes.
#pragma once

#include <stddef.h>

#include <functional>
#include <optional>
#include <string>

#include <boost/beast/http.hpp>

#include "devhost/app/http_answer.h"

namespace devhost
{

using RequestHead = boost::beast::http::request_header<>;
using Request = boost::beast::http::request<boost::beast::http::string_body>;
using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

constexpr size_t MAX_REQUEST_LINE = 8192;
constexpr size_t MAX_HEADER_LINE = 8192;
// All header lines together, line ends included; a browser sends under 2 KB.
constexpr size_t MAX_HEADERS_SIZE = 16384;
// The largest body taken. The 802.1Q form, the largest a page sends, is under 2 KB.
constexpr size_t MAX_BODY_SIZE = 8192;
// A chunk's size line with its extensions, without its line end.
constexpr size_t MAX_CHUNK_LINE = 1024;
// The hex digits of a chunk's size, leading zeros included: 16 give any 64-bit size.
constexpr size_t MAX_CHUNK_SIZE_DIGITS = 16;
// All trailer lines together, line ends and the closing empty line included.
constexpr size_t MAX_TRAILER_SIZE = 4096;
// What a head still coming may hold: the request line, its line end, the header lines and the
// CR of the line that is not yet ended.
constexpr size_t MAX_PENDING_HEAD_INPUT = MAX_REQUEST_LINE + 2 + MAX_HEADERS_SIZE + 1;
// What the parser may leave in the input while it waits for more of a chunked body: the line end
// of the chunk before, and a chunk line; or the last chunk's line with the trailer's rest; and
// the CR of the line end still coming.
constexpr size_t MAX_PENDING_BODY_INPUT = 2 + MAX_CHUNK_LINE + 2 + MAX_TRAILER_SIZE + 1;

enum class ReadState { MORE, DONE, REFUSED };

// Where the reading of one request stands, kept between reads. It must not move while a
// request is read: the parser's chunk callback refers to it.
struct RequestRead {
    std::optional<RequestParser> parser;
    std::function<void(std::uint64_t, boost::beast::string_view, boost::beast::error_code &)>
        onChunkHeader;
    size_t requestLineEnd = std::string::npos; // in the held head, once its line end came
    size_t searched = 0;        // how far the held head was searched for its request line's end
    size_t headSearched = 0;    // and for its empty line
    bool chunkSeen = false;     // a chunk's data came: its line end comes next
    bool lastChunkHeld = false; // the last chunk's line came, the end of the trailer not yet
    const char *base = nullptr; // the input the parser reads at the moment
    size_t trailerStart = 0;    // in that input, once the last chunk's line came
    HttpAnswer refusal;         // what a chunk callback refused (status 0: nothing)
};

// Ready for the next request's first byte.
void startRequest(RequestRead *read);

// Feeds the parser from the front of *in until the head is in. DONE takes the head from *in and
// leaves the parser ready for the body (parser->get() is the head); MORE leaves at most
// MAX_PENDING_HEAD_INPUT bytes; REFUSED with 414 (request line), 400 (one header line, a bad
// Content-Length, Transfer-Encoding or request), 431 (all header lines) or 501.
ReadState readHead(std::string *in, RequestRead *read, HttpAnswer *refusal);

// Feeds the parser the body from the front of *in. DONE leaves the next request's bytes in *in;
// MORE leaves at most MAX_PENDING_BODY_INPUT bytes; REFUSED with 413 (more than MAX_BODY_SIZE),
// 431 (the trailer) or 400.
ReadState readBody(std::string *in, RequestRead *read, HttpAnswer *refusal);

// The request line's method and target, for the log: of a head still coming, as far as the held
// bytes in hold them (of a line too long, its first MAX_REQUEST_LINE bytes; no blank: the whole
// line is the method and the target is empty), or as the parser read them once it is in.
void requestLineOf(const std::string &in, const RequestRead &read, std::string *method,
                   std::string *target);

} // namespace devhost
