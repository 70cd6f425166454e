// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A request as it arrives: its head and its body read whole, in pieces of any size, with the next
// request's bytes left behind it, or refused at the first byte past a limit.
#include <gtest/gtest.h>

#include "devhost/app/request_reader.h"

namespace
{

using devhost::ReadState;

// What readInPieces saw of one request. The defaults stand for a request still coming, so a loop
// that ends without DONE or REFUSED needs no further filling in.
struct ReadResult {
    ReadState state = ReadState::MORE;
    // Set once the head is read and kept for the later rounds, so that readHead does not run again
    // on the bytes of the body.
    bool headDone = false;
    int status = 0;
    std::string message;
    std::string body;
    std::string left;       // what the reading left in the input, with what had not come yet
    size_t mostPending = 0; // the most it left while waiting for more
};

// The sizes of reads each case is fed in: whole, byte by byte, and cut anywhere.
constexpr size_t WHOLE = 0;
// One byte at a time puts a cut at every place, between a CR and its LF too; 7 cuts inside names
// and numbers; 4096 splits just the long inputs.
constexpr size_t PIECES[] = {WHOLE, 1, 7, 4096};

// Feeds the bytes piece by piece, as reads would deliver them, until the request is read or
// refused.
ReadResult readInPieces(const std::string &bytes, size_t piece)
{
    // One more than the size, so that the first round takes all the bytes and moves at past the
    // end, which stops the loop after that single round.
    const size_t step = piece == WHOLE ? bytes.size() + 1 : piece;
    ReadResult result;
    // Lives across the rounds, since the readers keep their progress in it; startRequest comes
    // once, before the first readHead.
    devhost::RequestRead read;
    devhost::startRequest(&read);
    std::string in;
    size_t at = 0;
    // With <= a round also runs when at equals the size: 28 bytes in pieces of 7 give four full
    // rounds and a fifth that adds nothing. The readers must bear a call without new bytes, and an
    // empty input still gets one call. substr accepts a start equal to the size.
    while (at <= bytes.size()) {
        in += bytes.substr(at, step);
        at += step;
        devhost::HttpAnswer refusal;
        // A refused or unfinished head leaves headDone false, so readBody below is skipped and the
        // state that readHead gave stands.
        if (!result.headDone) {
            result.state = devhost::readHead(&in, &read, &refusal);
            result.headDone = result.state == ReadState::DONE;
        }
        // Not an else: the round that ends the head goes straight on to the body, whose first
        // bytes may have come in the same piece. It also replaces the head's DONE, so the loop
        // stops for a whole request and not for a head alone.
        if (result.headDone)
            result.state = devhost::readBody(&in, &read, &refusal);
        // The status and message are taken from the refusal just when there is one; a request that
        // is read or still coming reports 0 and an empty message, which the tables rely on.
        const bool refused = result.state == ReadState::REFUSED;
        result.status = refused ? refusal.status : 0;
        result.message = refused ? refusal.error : "";
        if (result.state != ReadState::MORE)
            break;
        // Reached only when more is awaited, after the readers took what they could, so this
        // measures what stays buffered between reads and not the size of a piece just added.
        result.mostPending = std::max(result.mostPending, in.size());
    }
    // The body is copied out here because the parser belongs to read, which ends with this
    // function.
    if (result.state == ReadState::DONE)
        result.body = read.parser->get().body();
    // Adds the bytes never delivered to those delivered but not taken, so that what is left comes
    // out the same for any piece size. After the last round at can lie past the end, where substr
    // would throw, hence the check.
    result.left = in + (at < bytes.size() ? bytes.substr(at) : "");
    return result;
}

// Header lines named X-0, X-1 and so on. With a one-digit number each takes length + 5 bytes, or
// length + 7 with its line end: lines(3, 5500) is 3 * 5507 = 16521 bytes.
std::string lines(int count, size_t length)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-" + std::to_string(i) + ": " + std::string(length, 'v') + "\r\n";
    return text;
}

// One input and the outcome of the whole request, not of its head alone: DONE here means that the
// empty body was read as well.
struct HeadCase {
    const char *name;
    std::string bytes;
    ReadState state;
    int status; // REFUSED
};

TEST(RequestReaderTest, AHeadEndsAtTheEmptyLineOrIsRefusedAtItsFirstLimit)
{
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // "GET /" and " HTTP/1.1" take 5 + 9 = 14 bytes, so a request line with this target is exactly
    // MAX_REQUEST_LINE long without its line end, and one more letter is over.
    const std::string target = std::string(devhost::MAX_REQUEST_LINE - 14, 'a');
    // The limits have to hold before the end of a line or head is seen, so several cases come with
    // and without that end. The lines just within add up to 2 * 8007 + 367 = 16381 bytes, against
    // 16521 for those refused with 431. A bare LF ends nothing: such a head goes on coming until a
    // CR LF CR LF closes it, and is then refused.
    const HeadCase cases[] = {
        {"no headers", "GET / HTTP/1.0\r\n\r\n", ReadState::DONE, 0},
        {"still coming", "GET / HTTP/1.1\r\nHost: a\r\n\r", ReadState::MORE, 0},
        {"a request line of the largest size", "GET /" + target + " HTTP/1.1\r\n\r\n",
         ReadState::DONE, 0},
        {"a request line one byte over", "GET /" + target + "a HTTP/1.1\r\n\r\n",
         ReadState::REFUSED, 414},
        {"a request line over, with no end in sight",
         "GET /" + std::string(devhost::MAX_REQUEST_LINE, 'a'), ReadState::REFUSED, 414},
        {"a header line over", "GET / HTTP/1.1\r\n" + lines(1, devhost::MAX_HEADER_LINE) + "\r\n",
         ReadState::REFUSED, 400},
        {"header lines over in all", "GET / HTTP/1.1\r\n" + lines(3, 5500), ReadState::REFUSED,
         431},
        {"header lines over in all, then the end", "GET / HTTP/1.1\r\n" + lines(3, 5500) + "\r\n",
         ReadState::REFUSED, 431},
        {"header lines just within", "GET / HTTP/1.1\r\n" + lines(2, 8000) + lines(1, 360) + "\r\n",
         ReadState::DONE, 0},
        {"no request line", "\r\n\r\n", ReadState::REFUSED, 400},
        {"line ends without their CR", "GET / HTTP/1.1\nHost: a\n\n", ReadState::MORE, 0},
        {"line ends without their CR, then an empty line", "GET / HTTP/1.1\nHost: a\n\r\n\r\n",
         ReadState::REFUSED, 400},
    };
    for (const HeadCase &c : cases) {
        // State and status must not depend on how the bytes were cut, so each size has the same
        // expectations.
        for (size_t piece : PIECES) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            const ReadResult result = readInPieces(c.bytes, piece);
            EXPECT_EQ(result.state, c.state) << result.message;
            EXPECT_EQ(result.status, c.status) << result.message;
            // Holds for refused inputs too: the rounds before the refusal may not have piled up
            // more than this.
            EXPECT_LE(result.mostPending, devhost::MAX_PENDING_HEAD_INPUT);
        }
    }
}

struct LineCase {
    const char *name;
    std::string bytes;
    std::string method;
    std::string target;
};

// The log line's method and path of a head refused or cut off before it was parsed.
TEST(RequestReaderTest, TheRequestLineOfAHeadStillComing)
{
    // One byte longer than the limit even without the method. Behind "GET " just MAX_REQUEST_LINE
    // - 4 bytes of it fit, which is the cut the case below expects.
    const std::string longTarget = "/" + std::string(devhost::MAX_REQUEST_LINE, 'a');
    // The search for blanks has to stop at the line end, or "Host: a b" would supply a target to a
    // bare "GET". Only CR LF counts as that end, so a lone CR at the end of the input stays in the
    // target. A blank one byte past the limit is not seen, and the target stays empty.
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
        SCOPED_TRACE(c.name);
        std::string method;
        std::string target;
        // No startRequest or readHead ran on this one, so the method and target can come from the
        // given bytes alone.
        devhost::RequestRead read;
        devhost::requestLineOf(c.bytes, read, &method, &target);
        EXPECT_EQ(method, c.method);
        EXPECT_EQ(target, c.target);
    }
}

// One set of header lines, each with its line end, put between a fixed request line and the empty
// line.
struct LengthCase {
    const char *name;
    std::string headers;
    ReadState state;
    std::string problem; // or, read, the body
};

// The value must be plain digits with blanks or tabs around them at most. Twenty digits are
// refused even where the number, 10000000000000000000, would fit an unsigned 64-bit integer. A
// second Content-Length is refused whether or not it agrees, and so is one beside
// Transfer-Encoding, in either order.
TEST(RequestReaderTest, ContentLengthIsOneDecimalNumber)
{
    const LengthCase cases[] = {
        {"none", "Host: a\r\n", ReadState::DONE, ""},
        {"a number, any case, blanks around", "content-LENGTH:  5 \r\n", ReadState::DONE, "abcde"},
        {"twenty digits", "Content-Length: 10000000000000000000\r\n", ReadState::REFUSED,
         "Content-Length \"10000000000000000000\" is not a number"},
        {"past 64 bits", "Content-Length: 99999999999999999999999\r\n", ReadState::REFUSED,
         "Content-Length \"99999999999999999999999\" is not a number"},
        {"a word", "Content-Length: twelve\r\n", ReadState::REFUSED,
         "Content-Length \"twelve\" is not a number"},
        {"a sign", "Content-Length: +5\r\n", ReadState::REFUSED,
         "Content-Length \"+5\" is not a number"},
        {"empty", "Content-Length:\r\n", ReadState::REFUSED, "Content-Length \"\" is not a number"},
        {"twice, even alike", "Content-Length: 5\r\nContent-Length: 5\r\n", ReadState::REFUSED,
         "Content-Length given twice"},
        {"twice in one line", "Content-Length: 5, 5\r\n", ReadState::REFUSED,
         "Content-Length \"5, 5\" is not a number"},
        {"a longer name is another header", "Content-Length-X: 5\r\n", ReadState::DONE, ""},
        {"a longer name before it", "X-Content-Length: 9\r\nContent-Length: 5\r\n", ReadState::DONE,
         "abcde"},
        {"tabs around", "Content-Length:\t5\t\r\n", ReadState::DONE, "abcde"},
        {"blanks inside", "Content-Length: 1 2\r\n", ReadState::REFUSED,
         "Content-Length \"1 2\" is not a number"},
        {"twice among others", "Content-Length: 5\r\nHost: a\r\ncontent-length: 6\r\n",
         ReadState::REFUSED, "Content-Length given twice"},
        {"with chunked", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", ReadState::REFUSED,
         "Content-Length and Transfer-Encoding together"},
        {"before chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
         ReadState::REFUSED, "Content-Length and Transfer-Encoding together"},
    };
    for (const LengthCase &c : cases) {
        // Five bytes always follow the head. A length of 5 takes them all; without a length the
        // body is empty and they stay in the input. Were X-Content-Length: 9 taken for the length,
        // the request would never be done.
        const std::string request = "POST /api/x HTTP/1.1\r\n" + c.headers + "\r\nabcde";
        for (size_t piece : PIECES) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            const ReadResult result = readInPieces(request, piece);
            EXPECT_EQ(result.state, c.state);
            // The one text column is compared with the body or with the refusal's message,
            // depending on the expected state.
            EXPECT_EQ(c.state == ReadState::DONE ? result.body : result.message, c.problem);
        }
    }
}

// One body behind its headers. The body column has to be empty for a request still coming, since
// readInPieces fills in a body only when done.
struct BodyCase {
    const char *name;
    std::string headers;
    std::string bytes;
    ReadState state;
    std::string body; // or, refused, the status in text
    std::string left = "";
};

const std::string CHUNKED = "Transfer-Encoding: chunked\r\n";
// The start of a following request, put right behind a body to show that reading stops at the
// body's last byte.
const std::string NEXT = "GET / HTTP/1.1\r\n";

// Sizes are in hex: 00A is 10 bytes and 2000 is 8192, the largest body; one more byte is refused
// at its size line, before its data. Fifteen zeros and a 1 make a size of 16 digits, which is
// read, while 17 zeros are refused though their value is 0. A chunk line counts without its line
// end, "1;" and 1022 letters being 1024. A trailer counts with its line end and the empty line: 3
// + 4089 + 2 + 2 = 4096.
TEST(RequestReaderTest, BodiesAreReadTheSameInAnyPieces)
{
    const BodyCase cases[] = {
        {"a length", "Content-Length: 13\r\n", "vlanEnabled=1" + NEXT, ReadState::DONE,
         "vlanEnabled=1", NEXT},
        {"no body", "", NEXT, ReadState::DONE, "", NEXT},
        {"chunks", CHUNKED, "5\r\nvlanE\r\n8\r\nnabled=1\r\n0\r\n\r\n" + NEXT, ReadState::DONE,
         "vlanEnabled=1", NEXT},
        {"an extension, a trailer, hex in capitals, leading zeros", CHUNKED,
         "00A;name=\"v\"\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n" + NEXT, ReadState::DONE,
         "0123456789", NEXT},
        {"the body at its limit", CHUNKED, "2000\r\n" + std::string(8192, 'x') + "\r\n0\r\n\r\n",
         ReadState::DONE, std::string(8192, 'x')},
        {"a chunk past the limit in all", CHUNKED,
         "2000\r\n" + std::string(8192, 'x') + "\r\n1\r\n", ReadState::REFUSED, "413"},
        {"a length past the limit", "Content-Length: 8193\r\n", std::string(8193, 'x'),
         ReadState::REFUSED, "413"},
        {"a size that is no number", CHUNKED, "zz\r\n", ReadState::REFUSED, "400"},
        {"a size followed by text", CHUNKED, "5x\r\nabcde\r\n", ReadState::REFUSED, "400"},
        {"a control byte in an extension", CHUNKED, "5;a\x01\r\n", ReadState::REFUSED, "400"},
        {"data longer than its size", CHUNKED, "2\r\nabc\r\n0\r\n\r\n", ReadState::REFUSED, "400"},
        {"no chunk but the last", CHUNKED, "0\r\n\r\n" + NEXT, ReadState::DONE, "", NEXT},
        {"a trailer line without a colon", CHUNKED, "0\r\nX-Sum\r\n\r\n", ReadState::REFUSED,
         "400"},
        {"a trailer name with a blank", CHUNKED, "0\r\nX Sum: 1\r\n\r\n", ReadState::REFUSED,
         "400"},
        {"17 hex digits", CHUNKED, std::string(17, '0') + "1\r\n", ReadState::REFUSED, "400"},
        {"17 hex digits, whole", CHUNKED, std::string(17, '0') + "1\r\nx\r\n0\r\n\r\n",
         ReadState::REFUSED, "400"},
        {"17 hex digits in the last chunk", CHUNKED, std::string(17, '0') + "\r\n\r\n",
         ReadState::REFUSED, "400"},
        {"16 hex digits", CHUNKED, std::string(15, '0') + "1\r\nx\r\n0\r\n\r\n", ReadState::DONE,
         "x"},
        {"a chunk line of 1025 bytes", CHUNKED, "1;" + std::string(1023, 'a'), ReadState::REFUSED,
         "400"},
        {"a chunk line of 1025 bytes, whole", CHUNKED,
         "1;" + std::string(1023, 'a') + "\r\nx\r\n0\r\n\r\n", ReadState::REFUSED, "400"},
        {"a chunk line of 1024 bytes", CHUNKED, "1;" + std::string(1022, 'a'), ReadState::MORE, ""},
        {"a trailer of 4097 bytes", CHUNKED, "0\r\nX: " + std::string(4094, 'v'),
         ReadState::REFUSED, "431"},
        {"a trailer of 4097 bytes, whole", CHUNKED,
         "0\r\nX: " + std::string(4090, 'v') + "\r\n\r\n", ReadState::REFUSED, "431"},
        {"a trailer of 4096 bytes with its line end", CHUNKED,
         "0\r\nX: " + std::string(4089, 'v') + "\r\n\r\n", ReadState::DONE, ""},
        // A quote that the line end does not close would be looked for in the data after it.
        {"a quoted extension not closed on its line", CHUNKED,
         "100;name=\"v\r\n" + std::string(300, 'x'), ReadState::REFUSED, "400"},
        {"a quoted extension closed on the next line", CHUNKED, "5;name=\"v\r\nabc\"\r\n0\r\n\r\n",
         ReadState::REFUSED, "400"},
        {"a quoted extension of the last chunk not closed on its line", CHUNKED,
         "1\r\nx\r\n0;name=\"v\r\nX: 1\r\n\r\n" + NEXT, ReadState::REFUSED, "400"},
        {"a quoted extension with a line end quoted", CHUNKED,
         "1;name=\"v\\\r\n\"\r\nx\r\n0\r\n\r\n", ReadState::REFUSED, "400"},
        {"the largest a chunked body leaves waiting", CHUNKED,
         "1\r\nx\r\n0;" + std::string(1022, 'a') + "\r\nX: " + std::string(4089, 'v') + "\r\n\r",
         ReadState::MORE, ""},
    };
    for (const BodyCase &c : cases) {
        const std::string request = "POST /x HTTP/1.1\r\n" + c.headers + "\r\n" + c.bytes;
        for (size_t piece : {size_t(1), size_t(7), WHOLE}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const ReadResult result = readInPieces(request, piece);
            EXPECT_EQ(result.state, c.state) << result.message;
            // The rounds of the head count here as well, but these heads have at most 48 bytes.
            // The last case comes closest to the bound: a chunk line of 1024 bytes and a trailer
            // that lacks just its final LF.
            EXPECT_LE(result.mostPending, devhost::MAX_PENDING_BODY_INPUT);
            if (c.state == ReadState::REFUSED) {
                EXPECT_EQ(std::to_string(result.status), c.body) << result.message;
                // A refused request has no body to compare, and what it leaves in the input is not
                // laid down.
                continue;
            }
            EXPECT_EQ(result.body, c.body);
            // While more is awaited, the bytes left depend on what the reader holds back, so they
            // are compared for a finished request only. A case that names none expects an empty
            // input.
            if (c.state == ReadState::DONE) {
                EXPECT_EQ(result.left, c.left);
            }
        }
    }
}

struct CodingCase {
    const char *name;
    std::string version;
    std::string headers;
    int status; // 0: taken as chunked
};

TEST(RequestReaderTest, OnlyChunkedAloneIsTaken)
{
    const CodingCase cases[] = {
        {"chunked", "1.1", "Transfer-Encoding: chunked\r\n", 0},
        {"in capitals, with blanks and empty elements", "1.1",
         "Transfer-Encoding:  , CHUNKED ,\r\n", 0},
        {"chunked, then gzip", "1.1", "Transfer-Encoding: chunked, gzip\r\n", 400},
        {"chunked, then gzip in a second line", "1.1",
         "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", 400},
        {"chunked twice", "1.1", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
         400},
        {"gzip, then chunked", "1.1", "Transfer-Encoding: gzip, chunked\r\n", 501},
        {"gzip, then chunked in a second line", "1.1",
         "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 501},
        {"xchunked", "1.1", "Transfer-Encoding: xchunked\r\n", 501},
        {"chunked with a parameter", "1.1", "Transfer-Encoding: chunked;q=1\r\n", 501},
        {"no coding", "1.1", "Transfer-Encoding: , ,\r\n", 400},
        {"HTTP/1.0", "1.0", "Transfer-Encoding: chunked\r\n", 400},
    };
    for (const CodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A whole chunked body follows each head, so a refusal comes from the header or version
        // and not from missing data.
        const ReadResult result = readInPieces(
            "POST /x HTTP/" + c.version + "\r\n" + c.headers + "\r\n3\r\nabc\r\n0\r\n\r\n", WHOLE);
        EXPECT_EQ(result.status, c.status) << result.message;
        // Status 0 would also be reported for a request still coming; the decoded body shows that
        // it was read to its end as chunks.
        if (c.status == 0) {
            EXPECT_EQ(result.body, "abc");
        }
    }
}

} // namespace
