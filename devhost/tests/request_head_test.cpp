// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The head of a request as it arrives: whole, in pieces of any size, or past one of its limits.
#include <gtest/gtest.h>

#include "devhost/app/request_head.h"

namespace
{

using devhost::HeadState;

// What a case looks at once scanInPieces() has stopped. The bytes and the scan are kept together
// because methodOf(), targetOf() and contentLengthOf() take both.
struct HeadResult {
    HeadState state = HeadState::INCOMPLETE;
    size_t headSize = 0;
    int status = 0;
    std::string in; // what was read
    devhost::HeadScan scan;
};

// The sizes of reads each case is fed in: whole, byte by byte, and cut anywhere.
constexpr size_t WHOLE = 0;
// A size of 1 puts a read boundary between every two bytes, so also inside "\r\n\r\n"; 4096 cuts
// only the cases built around the size limits.
constexpr size_t PIECES[] = {WHOLE, 1, 7, 4096};

// Feeds the bytes piece by piece, as reads would deliver them, until the scan decides.
HeadResult scanInPieces(const std::string &bytes, size_t piece)
{
    // WHOLE is 0 and would never advance the loop, so it becomes the full size. Empty bytes give a
    // step of 0, but then the loop does not run.
    const size_t step = piece == WHOLE ? bytes.size() : piece;
    HeadResult result;
    for (size_t at = 0; at < bytes.size() && result.state == HeadState::INCOMPLETE; at += step) {
        // The scan sees all bytes so far, not just the new piece, and the same HeadScan goes into
        // each call. Feeding stops at the decision, so byte by byte the text ends with the head,
        // while read whole it may also hold the next request; headSize must be the same in both.
        result.in += bytes.substr(at, step);
        devhost::HeadRefusal refusal;
        result.state = devhost::scanHead(result.in, &result.scan, &result.headSize, &refusal);
        result.status = refusal.status;
    }
    return result;
}

// The length is that of the value alone. With a one-digit number, "X-0: " and the line break add 7
// bytes, so a length of 8000 makes a line of 8007.
std::string lines(int count, size_t length)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-" + std::to_string(i) + ": " + std::string(length, 'v') + "\r\n";
    return text;
}

// A field that does not apply to the expected state is 0 and is not compared.
struct HeadCase {
    const char *name;
    std::string bytes;
    HeadState state;
    size_t headSize; // COMPLETE: where the body (or the next request) starts
    int status;      // REFUSED
};

TEST(RequestHeadTest, EndsAtTheEmptyLineOrIsRefusedAtItsFirstLimit)
{
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // Five bytes over the limit and without a line break: the refusal must come from the length
    // alone, not wait for the line to end.
    const std::string longLine = "GET /" + std::string(devhost::MAX_REQUEST_LINE, 'a');
    // Each limit has its own status: 414 for the request line, 400 for one header line, 431 for
    // the header lines together. For the last, three lines of 5507 bytes (16521) are too much
    // while two of 8007 (16014) pass, though each of those two is longer.
    const HeadCase cases[] = {
        {"a head and the next request", head + head, HeadState::COMPLETE, head.size(), 0},
        {"no headers", "GET / HTTP/1.0\r\n\r\nbody", HeadState::COMPLETE, 18, 0},
        {"still coming", "GET / HTTP/1.1\r\nHost: a\r\n\r", HeadState::INCOMPLETE, 0, 0},
        {"a request line of the largest size",
         std::string(devhost::MAX_REQUEST_LINE, 'a') + "\r\n\r\n", HeadState::COMPLETE,
         devhost::MAX_REQUEST_LINE + 4, 0},
        {"a request line one byte over", std::string(devhost::MAX_REQUEST_LINE + 1, 'a') + "\r\n",
         HeadState::REFUSED, 0, 414},
        {"a request line over, with no end in sight", longLine, HeadState::REFUSED, 0, 414},
        {"a header line over", "GET / HTTP/1.1\r\n" + lines(1, devhost::MAX_HEADER_LINE),
         HeadState::REFUSED, 0, 400},
        {"header lines over in all", "GET / HTTP/1.1\r\n" + lines(3, 5500), HeadState::REFUSED, 0,
         431},
        {"header lines just within", "GET / HTTP/1.1\r\n" + lines(2, 8000) + "\r\n",
         HeadState::COMPLETE, 16 + 2 * 8007 + 2, 0},
    };
    for (const HeadCase &c : cases) {
        for (size_t piece : PIECES) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            const HeadResult result = scanInPieces(c.bytes, piece);
            EXPECT_EQ(result.state, c.state);
            if (c.state == HeadState::COMPLETE) {
                EXPECT_EQ(result.headSize, c.headSize);
            }
            if (c.state == HeadState::REFUSED) {
                EXPECT_EQ(result.status, c.status);
            }
        }
    }
}

struct LineCase {
    const char *name;
    std::string bytes;
    std::string method;
    std::string target;
};

// The log line's method and path come from what the scan noted, for a head refused or cut off
// before it was parsed too.
TEST(RequestHeadTest, RequestLineIsNotedAsItComes)
{
    // One byte over the limit by itself, counting the slash.
    const std::string longTarget = "/" + std::string(devhost::MAX_REQUEST_LINE, 'a');
    // The limit counts from the start of the line: "GET " takes 4 bytes, which leaves
    // MAX_REQUEST_LINE - 4 for the target. A blank at index MAX_REQUEST_LINE is already outside,
    // so the method fills the limit and the target is empty. A lone "\r" does not end the line yet
    // and stays in the target.
    const LineCase cases[] = {
        {"a whole head", "GET /a?b=1 HTTP/1.1\r\nHost: a b\r\n\r\n", "GET", "/a?b=1"},
        {"blanks only in a header line", "GET\r\nHost: a b\r\n\r\n", "GET", ""},
        {"a line still coming", "POST /api/setVlanConfig", "POST", "/api/setVlanConfig"},
        {"cut in its line end", "GET /x\r", "GET", "/x\r"},
        {"a target too long, cut at the limit", "GET " + longTarget + " HTTP/1.1\r\n\r\n", "GET",
         longTarget.substr(0, devhost::MAX_REQUEST_LINE - 4)},
        {"a method too long, cut at the limit", std::string(devhost::MAX_REQUEST_LINE + 10, 'G'),
         std::string(devhost::MAX_REQUEST_LINE, 'G'), ""},
        {"a blank just past the limit", std::string(devhost::MAX_REQUEST_LINE, 'G') + " /x\r\n",
         std::string(devhost::MAX_REQUEST_LINE, 'G'), ""},
        {"an empty line", "\r\n\r\n", "", ""},
    };
    for (const LineCase &c : cases) {
        for (size_t piece : PIECES) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            // The state is not checked, since the cases end complete, incomplete or refused. A
            // refusal may leave less text read in small pieces than in one read, yet method and
            // target must come out the same.
            const HeadResult result = scanInPieces(c.bytes, piece);
            EXPECT_EQ(devhost::methodOf(result.in, result.scan), c.method);
            EXPECT_EQ(devhost::targetOf(result.in, result.scan), c.target);
        }
    }
}

// The length counts only when taken is true; the problem is compared either way and is "" for a
// header that is taken or absent.
struct LengthCase {
    const char *name;
    std::string headers;
    bool taken;
    unsigned long long length;
    const char *problem;
    const char *requestLine = "POST /api/x HTTP/1.1";
};

TEST(RequestHeadTest, ContentLengthIsOneDecimalNumber)
{
    // Nineteen digits are the most taken, and any such number fits in 64 bits.
    // 10000000000000000000 would fit too, but has twenty digits and is refused. A name that
    // differs, even by a blank before the colon, counts as no Content-Length: taken, with length
    // 0.
    const LengthCase cases[] = {
        {"none", "Host: a\r\n", true, 0, ""},
        {"a number, any case, blanks around", "content-LENGTH:  42 \r\n", true, 42, ""},
        {"the largest", "Content-Length: 9999999999999999999\r\n", true, 9999999999999999999ull,
         ""},
        {"twenty digits", "Content-Length: 10000000000000000000\r\n", false, 0,
         "Content-Length \"10000000000000000000\" is not a number"},
        {"a word", "Content-Length: twelve\r\n", false, 0,
         "Content-Length \"twelve\" is not a number"},
        {"a sign", "Content-Length: +5\r\n", false, 0, "Content-Length \"+5\" is not a number"},
        {"empty", "Content-Length:\r\n", false, 0, "Content-Length \"\" is not a number"},
        {"twice, even alike", "Content-Length: 5\r\nContent-Length: 5\r\n", false, 0,
         "Content-Length given twice"},
        {"a longer name is another header", "Content-Length-X: 5\r\n", true, 0, ""},
        {"a longer name before it", "X-Content-Length: 5\r\nContent-Length: 6\r\n", true, 6, ""},
        {"a blank before the colon is another name", "Content-Length : 5\r\n", true, 0, ""},
        {"tabs around", "Content-Length:\t7\t\r\n", true, 7, ""},
        {"blanks inside", "Content-Length: 1 2\r\n", false, 0,
         "Content-Length \"1 2\" is not a number"},
        {"twice among others", "Content-Length: 5\r\nHost: a\r\ncontent-length: 6\r\n", false, 0,
         "Content-Length given twice"},
        {"a request line that looks like one", "Host: a\r\n", true, 0, "",
         "Content-Length:5 / HTTP/1.1"},
    };
    for (const LengthCase &c : cases) {
        const std::string head = std::string(c.requestLine) + "\r\n" + c.headers + "\r\n";
        // A header line split across reads is read once it is whole.
        for (size_t piece : PIECES) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            const HeadResult scanned = scanInPieces(head, piece);
            // A bad Content-Length does not make scanHead() refuse the head; it is
            // contentLengthOf() that reports it, on a complete head.
            ASSERT_EQ(scanned.state, HeadState::COMPLETE);
            // Starts at 1, so that the cases expecting 0 show that the call wrote it.
            unsigned long long length = 1;
            std::string problem;
            EXPECT_EQ(devhost::contentLengthOf(scanned.in, scanned.scan, &length, &problem),
                      c.taken);
            EXPECT_EQ(problem, c.problem);
            if (c.taken) {
                EXPECT_EQ(length, c.length);
            }
        }
    }
}

} // namespace
