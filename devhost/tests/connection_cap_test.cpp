// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Kept-alive clients hold a descriptor each. Under a descriptor limit of 1,024, 1,100 of them
// would take every one, and the next client would wait for a descriptor the host cannot free:
// the host caps its connections below the limit and, when full, closes the connection idle the
// longest for the new one.
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/app/http_listener.h"
#include "devhost/tests/raw_host_fixture.h"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int DESCRIPTOR_LIMIT = 1024;
constexpr int KEPT_ALIVE = 1100;

// Reads one whole answer from a connection that stays open.
bool answered(e2e::RawClient &client, std::chrono::milliseconds timeout)
{
    std::string received;
    return e2e::waitFor(
        [&] {
            client.readToClose(e2e::RawClock::now() + 5ms, &received);
            return !e2e::splitResponses(received).empty();
        },
        timeout);
}

class ConnectionCapTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The clients' own descriptors.
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        ASSERT_GE(limit.rlim_max, static_cast<rlim_t>(KEPT_ALIVE + 64));
        limit.rlim_cur = limit.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        const std::string nofile = "--nofile=" + std::to_string(descriptorLimit()) + ":" +
                                   std::to_string(descriptorLimit());
        ASSERT_TRUE(host.start(args(), dir, "127.0.0.1:0", std::chrono::seconds(10),
                               {"/usr/bin/prlimit", nofile}))
            << host.err();
    }

    virtual int descriptorLimit() const { return DESCRIPTOR_LIMIT; }
    virtual std::vector<std::string> args() const { return {"--store", dir.file("store.json")}; }

    void TearDown() override
    {
        if (host.pid() > 0) {
            EXPECT_EQ(host.stop(SIGTERM), 0) << host.err();
        }
    }

    e2e::TempDir dir;
    e2e::HostProcess host;
};

TEST_F(ConnectionCapTest, TheCapIsBelowTheDescriptorLimit)
{
    EXPECT_EQ(devhost::RESERVED_DESCRIPTORS, 64u);
    EXPECT_EQ(devhost::MAX_CONNECTIONS, 16384u);
}

// Each client sends a request, reads its answer and keeps its connection; then a new client is
// answered within 1 s, and the connections closed for the newer ones are the oldest.
TEST_F(ConnectionCapTest, ALegitimateRequestIsAnsweredBeside1100KeptAliveClients)
{
    const size_t cap = DESCRIPTOR_LIMIT - devhost::RESERVED_DESCRIPTORS;
    const std::string getter = e2e::rawRequest("GET", "/api/getVlanConfig");
    std::vector<std::unique_ptr<e2e::RawClient>> clients;
    for (int i = 0; i < KEPT_ALIVE; ++i) {
        clients.push_back(std::make_unique<e2e::RawClient>(host.port()));
        ASSERT_TRUE(clients.back()->connected()) << i;
        ASSERT_TRUE(clients.back()->send(getter)) << i;
        ASSERT_TRUE(answered(*clients.back(), 2000ms)) << "client " << i << " not answered";
    }
    const auto start = Clock::now();
    e2e::RawClient legitimate(host.port());
    ASSERT_TRUE(legitimate.send(getter));
    EXPECT_TRUE(answered(legitimate, 1000ms));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    RecordProperty("getter_beside_kept_alive_ms", static_cast<int>(seconds * 1000));
    // The legitimate client's connection took one more place.
    const size_t closedExpected = KEPT_ALIVE + 1 - cap;
    std::vector<int> closed;
    e2e::waitFor(
        [&] {
            closed.clear();
            for (int i = 0; i < KEPT_ALIVE; ++i)
                if (clients[static_cast<size_t>(i)]->closedByHost())
                    closed.push_back(i);
            return closed.size() >= closedExpected;
        },
        2000ms);
    ASSERT_EQ(closed.size(), closedExpected);
    EXPECT_EQ(closed.back(), static_cast<int>(closedExpected) - 1) << "not the oldest closed";
}

// Clients that never read their answers each hold a connection whose write waits. At the cap the
// connection whose last progress is oldest goes, a writing one too, unless it runs a hook: under
// a descriptor limit of 200 (a cap of 136) a setter beside 250 such clients is answered at once.
class StalledReaderCapTest : public ConnectionCapTest
{
  protected:
    int descriptorLimit() const override { return 200; }
};

TEST_F(StalledReaderCapTest, ASetterIsAnsweredBesideClientsThatReadNothing)
{
    constexpr int STALLED = 250;
    std::string requests;
    // Far more answer than a small window and the host's send buffer hold: the page, 64 times.
    for (int i = 0; i < 64; ++i)
        requests += e2e::rawRequest("GET", "/");
    std::vector<std::unique_ptr<e2e::RawClient>> stalled;
    for (int i = 0; i < STALLED; ++i) {
        stalled.push_back(
            std::make_unique<e2e::RawClient>(host.port(), e2e::RawClient::Window::SMALL));
        ASSERT_TRUE(stalled.back()->connected()) << i;
        ASSERT_TRUE(stalled.back()->send(requests)) << i;
    }
    // Each has been taken and has filled its window: the host's log stops growing.
    std::string log;
    for (int i = 0; i < 80 && log != host.err(); ++i) {
        log = host.err();
        std::this_thread::sleep_for(250ms);
    }
    const auto start = Clock::now();
    e2e::RawClient legitimate(host.port());
    ASSERT_TRUE(legitimate.send(e2e::rawRequest("POST", "/api/setVlanConfig?vlanEnabled=1")));
    std::string received;
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            legitimate.readToClose(e2e::RawClock::now() + 5ms, &received);
            return !e2e::splitResponses(received).empty();
        },
        1000ms))
        << "not answered within 1 s";
    const std::vector<e2e::RawResponse> answers = e2e::splitResponses(received);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200) << answers[0].body;
    RecordProperty(
        "setter_beside_stalled_readers_ms",
        static_cast<int>(std::chrono::duration<double>(Clock::now() - start).count() * 1000));
}

// At the cap with every connection running a hook, none can go: the new one is closed at once,
// without an answer, rather than left to wait for a hook. Here six setters of a minute each fill
// the cap of a descriptor limit of 70; the stop then leaves them behind.
class BusyHooksCapTest : public ConnectionCapTest
{
  protected:
    int descriptorLimit() const override { return 70; }
    std::vector<std::string> args() const override
    {
        return {"--store", dir.file("store.json"), "--module", SLOW_MODULE};
    }
    void TearDown() override { EXPECT_EQ(host.stop(SIGTERM), 1) << host.err(); }
};

TEST_F(BusyHooksCapTest, ANewConnectionIsClosedWhenEveryOneRunsAHook)
{
    const size_t cap = static_cast<size_t>(descriptorLimit()) - devhost::RESERVED_DESCRIPTORS;
    std::vector<std::unique_ptr<e2e::RawClient>> running;
    for (size_t i = 0; i < cap; ++i) {
        running.push_back(std::make_unique<e2e::RawClient>(host.port()));
        ASSERT_TRUE(running.back()->send("POST /api/setSlowly HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                         "Content-Length: 0\r\n\r\n"))
            << i;
    }
    // Each has been read and handed to a hook thread.
    std::this_thread::sleep_for(500ms);
    e2e::RawClient late(host.port());
    ASSERT_TRUE(late.send(e2e::rawRequest("GET", "/api")));
    std::string received;
    EXPECT_TRUE(late.readToClose(e2e::RawClock::now() + 2s, &received)) << "left waiting";
    EXPECT_EQ(received, "");
    for (size_t i = 0; i < cap; ++i)
        EXPECT_FALSE(running[i]->closedByHost()) << "setter " << i << " closed";
}

} // namespace
