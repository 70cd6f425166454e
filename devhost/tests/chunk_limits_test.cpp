// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A chunked body is framed by lines the client may make as long as it likes: a chunk line with
// an endless extension, an endless trailer, a chunk size of endless leading zeros. The host holds
// at most a limit of each and refuses the byte after it; one connection that never stops sending
// leaves the host's memory small.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/app/request_reader.h"
#include "devhost/tests/raw_host_fixture.h"

namespace
{

using namespace std::chrono_literals;

// The host's peak resident size so far.
long peakRssKiB(pid_t pid)
{
    const std::string status = e2e::readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

const std::string CHUNKED_SETTER = "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n";

struct LimitCase {
    const char *name;
    std::string start;    // the body up to the part that grows
    char filler;          // what it grows by
    size_t fillerAtLimit; // how much of it the host still holds
    int status;
    std::string error;
};

// The attacks, each at its limit: a byte more is refused.
std::vector<LimitCase> limitCases()
{
    const std::string trailerName = "X-Trailer: ";
    return {
        {"a chunk extension", "1;a=", 'b', devhost::MAX_CHUNK_LINE - 4, 400,
         "chunk line too long: at most 1024 bytes"},
        {"leading zeros in a chunk size", "", '0', devhost::MAX_CHUNK_SIZE_DIGITS, 400,
         "chunk size too long: at most 16 hex digits"},
        {"a trailer", "0\r\n" + trailerName, 'v', devhost::MAX_TRAILER_SIZE - trailerName.size(),
         431, "request trailer too large: at most 4096 bytes"},
    };
}

using ChunkLimitTest = e2e::RawHostTest;

TEST_F(ChunkLimitTest, TheLimitsAreThoseOfTheHttpTable)
{
    EXPECT_EQ(devhost::MAX_CHUNK_LINE, 1024u);
    EXPECT_EQ(devhost::MAX_CHUNK_SIZE_DIGITS, 16u);
    EXPECT_EQ(devhost::MAX_TRAILER_SIZE, 4096u);
    EXPECT_EQ(devhost::MAX_PENDING_BODY_INPUT, 5125u);
}

// At the limit the host waits for the rest; the byte after it is refused at once, and the
// connection closed.
TEST_F(ChunkLimitTest, TheByteAfterEachLimitIsRefusedAndTheConnectionClosed)
{
    for (const LimitCase &c : limitCases()) {
        SCOPED_TRACE(c.name);
        setSwitch(false);
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(CHUNKED_SETTER + c.start + std::string(c.fillerAtLimit, c.filler)));
        std::string bytes;
        EXPECT_FALSE(client.readToClose(e2e::RawClock::now() + 300ms, &bytes));
        EXPECT_EQ(bytes, "") << "refused at the limit itself";
        ASSERT_TRUE(client.send(std::string(1, c.filler)));
        // Answered without waiting for more, or for the end of the client's sending.
        e2e::waitFor(
            [&] {
                client.readToClose(e2e::RawClock::now() + 10ms, &bytes);
                return !e2e::splitResponses(bytes).empty();
            },
            1s);
        EXPECT_FALSE(e2e::splitResponses(bytes).empty()) << "no answer within 1 s";
        client.shutdownWrite();
        EXPECT_TRUE(client.readToClose(e2e::RawClock::now() + 3s, &bytes)) << "still open";
        const std::vector<e2e::RawResponse> answers = e2e::splitResponses(bytes);
        ASSERT_EQ(answers.size(), 1u) << bytes;
        EXPECT_EQ(answers[0].status, c.status);
        EXPECT_EQ(e2e::errorText(answers[0].body), c.error);
        EXPECT_EQ(e2e::headerValue(answers[0], "Connection"), "close");
        EXPECT_EQ(switchState(), e2e::SWITCH_OFF);
    }
}

// One connection sends up to 128 MB of each attack, as fast as the host takes it, until the
// host answers: the host's peak resident size stays far below that (the host holds what its
// limits allow, its read buffer and the discarded rest while it lingers).
TEST_F(ChunkLimitTest, AConnectionThatNeverStopsSendingLeavesTheHostSmall)
{
    constexpr size_t ATTACK = 128u << 20;
    constexpr size_t BLOCK = 256u << 10;
    constexpr long PEAK_BOUND_KIB = 64 * 1024;
    for (const LimitCase &c : limitCases()) {
        SCOPED_TRACE(c.name);
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(CHUNKED_SETTER + c.start));
        const std::string block(BLOCK, c.filler);
        std::string bytes;
        size_t sent = 0;
        while (sent < ATTACK && bytes.empty() && client.send(block)) {
            sent += BLOCK;
            client.readToClose(e2e::RawClock::now() + 3ms, &bytes);
        }
        const long peak = peakRssKiB(host.pid());
        client.shutdownWrite();
        client.readToClose(e2e::RawClock::now() + 3s, &bytes);
        EXPECT_LT(peak, PEAK_BOUND_KIB) << "after " << sent << " bytes";
        EXPECT_LT(sent, ATTACK) << "the host took every byte without answering";
        const std::vector<e2e::RawResponse> answers = e2e::splitResponses(bytes);
        ASSERT_EQ(answers.size(), 1u) << bytes.substr(0, 200);
        EXPECT_EQ(answers[0].status, c.status);
        RecordProperty(std::string("peak_rss_kib_") + (c.filler == 'b'   ? "extension"
                                                       : c.filler == '0' ? "zeros"
                                                                         : "trailer"),
                       static_cast<int>(peak));
    }
    EXPECT_EQ(switchState(), e2e::SWITCH_OFF);
}

} // namespace
