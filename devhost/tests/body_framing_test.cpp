// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A request's body framed as it arrives: by its length or in chunks, whole or in pieces of any
// size, with the next request's bytes left behind it, or refused at the first byte past a limit.
#include <gtest/gtest.h>

#include "devhost/app/body_framing.h"

namespace
{

using devhost::BodyScan;
using devhost::BodyState;

// The initial state and status also serve as the result while nothing has been decided.
struct Framed {
    BodyState state = BodyState::INCOMPLETE;
    std::string body;
    std::string left; // what the framing left in the input
    int status = 0;
    size_t mostPending = 0; // the most it left while waiting for more
};

// Feeds bytes piece by piece, as reads would deliver them, until the framing decides.
Framed frameInPieces(const std::vector<std::string> &codings, unsigned long long length,
                     const std::string &bytes, size_t piece)
{
    Framed result;
    BodyScan scan;
    devhost::HeadRefusal refusal;
    // 11 stands for HTTP/1.1. A refusal at this point ends the run before a single byte is fed, so
    // body and left stay empty.
    if (!devhost::frameBody(11, codings, length, &scan, &refusal)) {
        result.state = BodyState::REFUSED;
        result.status = refusal.status;
        return result;
    }
    std::string in;
    size_t at = 0;
    // The bound is inclusive so that empty input still gets one takeBody call; substr at the very
    // end is valid and gives an empty piece. With 14 bytes in pieces of 7, at takes 0, 7 and 14,
    // and the last round adds nothing.
    while (at <= bytes.size()) {
        in += bytes.substr(at, piece);
        // This can step past the end, as with 3 bytes in pieces of 7. The guard on left below is
        // there for that, since substr throws when its start lies beyond the string.
        at += piece;
        result.state = devhost::takeBody(&in, &scan, &result.body, &refusal);
        if (result.state != BodyState::INCOMPLETE)
            break;
        // Measured only while more is awaited: after the end of a body, the input also holds the
        // next request's bytes, which are not pending.
        result.mostPending = std::max(result.mostPending, in.size());
    }
    // With the bytes that had not come yet.
    result.left = in + (at < bytes.size() ? bytes.substr(at) : "");
    result.status = refusal.status;
    return result;
}

struct BodyCase {
    const char *name;
    std::vector<std::string> codings;
    unsigned long long length;
    std::string bytes;
    BodyState state;
    std::string body; // or, refused, the status in text
    std::string left = "";
};

const std::vector<std::string> CHUNKED = {"chunked"};
// Put behind a body to show that the framing stops exactly at its end.
const std::string NEXT = "GET / HTTP/1.1\r\n";

TEST(BodyFramingTest, BodiesAreFramedTheSameInAnyPieces)
{
    // Sizes are hexadecimal: 00A is 10 and 2000 is 8192, so that chunk just fits and one more byte
    // brings 413. The line "1;" plus 1023 letters makes 1025 bytes and is refused, while 1024
    // still waits for its end. The trailer "X: " plus 4094 letters makes 4097 bytes, and 3 + 4089
    // + 4 for the two line ends makes the 4096 that pass.
    const BodyCase cases[] = {
        {"a length", {}, 13, "vlanEnabled=1" + NEXT, BodyState::COMPLETE, "vlanEnabled=1", NEXT},
        {"no body", {}, 0, NEXT, BodyState::COMPLETE, "", NEXT},
        {"chunks", CHUNKED, 0, "5\r\nvlanE\r\n8\r\nnabled=1\r\n0\r\n\r\n" + NEXT,
         BodyState::COMPLETE, "vlanEnabled=1", NEXT},
        {"an extension, a trailer, hex in capitals, leading zeros", CHUNKED, 0,
         "00A ; name=\"v\"\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n" + NEXT, BodyState::COMPLETE,
         "0123456789", NEXT},
        {"the body at its limit", CHUNKED, 0, "2000\r\n" + std::string(8192, 'x') + "\r\n0\r\n\r\n",
         BodyState::COMPLETE, std::string(8192, 'x')},
        {"a chunk past the limit in all", CHUNKED, 0,
         "2000\r\n" + std::string(8192, 'x') + "\r\n1\r\n", BodyState::REFUSED, "413"},
        {"a length past the limit", {}, 8193, std::string(8193, 'x'), BodyState::REFUSED, "413"},
        {"a size that is no number", CHUNKED, 0, "zz\r\n", BodyState::REFUSED, "400"},
        {"a size followed by text", CHUNKED, 0, "5x\r\nabcde\r\n", BodyState::REFUSED, "400"},
        {"a control byte in an extension", CHUNKED, 0, "5;a\x01\r\n", BodyState::REFUSED, "400"},
        {"data longer than its size", CHUNKED, 0, "2\r\nabc\r\n", BodyState::REFUSED, "400"},
        {"a trailer line without a colon", CHUNKED, 0, "0\r\nX-Sum\r\n\r\n", BodyState::REFUSED,
         "400"},
        {"a trailer name with a blank", CHUNKED, 0, "0\r\nX Sum: 1\r\n\r\n", BodyState::REFUSED,
         "400"},
        {"17 hex digits", CHUNKED, 0, std::string(17, '0') + "1\r\n", BodyState::REFUSED, "400"},
        {"a chunk line of 1025 bytes", CHUNKED, 0, "1;" + std::string(1023, 'a'),
         BodyState::REFUSED, "400"},
        {"a chunk line of 1024 bytes", CHUNKED, 0, "1;" + std::string(1022, 'a'),
         BodyState::INCOMPLETE, ""},
        {"a trailer of 4097 bytes", CHUNKED, 0, "0\r\nX: " + std::string(4094, 'v'),
         BodyState::REFUSED, "431"},
        {"a trailer of 4096 bytes with its line end", CHUNKED, 0,
         "0\r\nX: " + std::string(4089, 'v') + "\r\n\r\n", BodyState::COMPLETE, ""},
    };
    for (const BodyCase &c : cases) {
        // Single bytes split every line end, 7 cuts at shifting places, and size + 1 delivers
        // everything at once. The + 1 also keeps the piece above 0, which would never advance.
        for (size_t piece : {size_t(1), size_t(7), c.bytes.size() + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Framed framed = frameInPieces(c.codings, c.length, c.bytes, piece);
            EXPECT_EQ(framed.state, c.state);
            EXPECT_LE(framed.mostPending, devhost::MAX_PENDING_BODY_INPUT);
            if (c.state == BodyState::REFUSED) {
                EXPECT_EQ(std::to_string(framed.status), c.body);
                // A refused case is judged by state and status alone. An incomplete one is
                // compared by its body too, and left counts only for a complete one.
                continue;
            }
            EXPECT_EQ(framed.body, c.body);
            if (c.state == BodyState::COMPLETE) {
                EXPECT_EQ(framed.left, c.left);
            }
        }
    }
}

// Each string in values is one header line, which may itself list several codings.
struct CodingCase {
    const char *name;
    unsigned version;
    std::vector<std::string> values;
    int status; // 0: taken as chunked
};

// In these cases a coding that follows chunked gives 400, while one other than plain chunked in
// first place gives 501, so "chunked, gzip" and "gzip, chunked" end differently.
TEST(BodyFramingTest, OnlyChunkedAloneIsTaken)
{
    const CodingCase cases[] = {
        {"chunked", 11, {"chunked"}, 0},
        {"in capitals, with blanks and empty elements", 11, {" , CHUNKED ,"}, 0},
        {"chunked, then gzip", 11, {"chunked, gzip"}, 400},
        {"chunked, then gzip in a second line", 11, {"chunked", "gzip"}, 400},
        {"chunked twice", 11, {"chunked", "chunked"}, 400},
        {"gzip, then chunked", 11, {"gzip, chunked"}, 501},
        {"xchunked", 11, {"xchunked"}, 501},
        {"chunked with a parameter", 11, {"chunked;q=1"}, 501},
        {"no coding", 11, {", ,"}, 400},
        {"HTTP/1.0", 10, {"chunked"}, 400},
    };
    for (const CodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        BodyScan scan;
        devhost::HeadRefusal refusal;
        const bool taken = devhost::frameBody(c.version, c.values, 0, &scan, &refusal);
        EXPECT_EQ(taken, c.status == 0);
        // A coding that was taken has no refusal to read, so 0 is compared in its place.
        EXPECT_EQ(taken ? 0 : refusal.status, c.status);
        if (taken) {
            // Chunked framing must begin by expecting a size line, although the length passed
            // above is 0.
            EXPECT_EQ(scan.part, BodyScan::Part::CHUNK_LINE);
        }
    }
}

} // namespace
