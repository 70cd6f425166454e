// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The body of a request as it arrives on a connection: by its Content-Length or in chunks, taken
// from the connection's input as it comes, so that what the host holds while it waits for more is
// bounded whatever the client sends (a chunk line, a trailer or a chunk size that never ends).
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "devhost/app/request_head.h"

namespace devhost
{

// The largest body taken. The 802.1Q form, the largest a page sends, is under 2 KB.
constexpr size_t MAX_BODY_SIZE = 8192;
// A chunk's size line with its extensions, without its line end.
constexpr size_t MAX_CHUNK_LINE = 1024;
// The hex digits of a chunk's size, leading zeros included: 16 give any 64-bit size.
constexpr size_t MAX_CHUNK_SIZE_DIGITS = 16;
// All trailer lines together, line ends and the closing empty line included.
constexpr size_t MAX_TRAILER_SIZE = 4096;
// What the framing may leave in the input while it waits for more: a chunk line or the trailer's
// rest, and the CR of its line end.
constexpr size_t MAX_PENDING_BODY_INPUT =
    (MAX_CHUNK_LINE > MAX_TRAILER_SIZE ? MAX_CHUNK_LINE : MAX_TRAILER_SIZE) + 1;

// Where the framing of a body stands, kept between reads of the same body.
struct BodyScan {
    enum class Part { LENGTH, CHUNK_LINE, CHUNK_DATA, CHUNK_END, TRAILER, DONE };
    Part part = Part::DONE;
    unsigned long long remaining = 0; // of the body (LENGTH) or of the chunk (CHUNK_DATA)
    size_t trailerSize = 0;
};

enum class BodyState { INCOMPLETE, COMPLETE, REFUSED };

// How the body of a request of version (11 for HTTP/1.1) is framed, from every value of its
// Transfer-Encoding and its Content-Length. Only chunked alone is taken: 400 when chunked is not
// the last coding or the request is HTTP/1.0, 501 for any other coding.
bool frameBody(unsigned version, const std::vector<std::string> &transferEncodings,
               unsigned long long contentLength, BodyScan *scan, HeadRefusal *refusal);

// Takes from the front of *in what belongs to the body, its data appended to *body. COMPLETE
// leaves the next request's bytes in *in; INCOMPLETE leaves at most MAX_PENDING_BODY_INPUT bytes;
// REFUSED with 413 (more than MAX_BODY_SIZE), 431 (the trailer) or 400.
BodyState takeBody(std::string *in, BodyScan *scan, std::string *body, HeadRefusal *refusal);

} // namespace devhost
