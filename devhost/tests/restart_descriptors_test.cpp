// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The restart of a setter, as vlancfg-host runs it with a restart command: the restart child and
// the command it runs hold none of the host's descriptors.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"
#include "devhost/tests/raw_host_fixture.h"

namespace
{

using e2e::RawClient;
using e2e::RawResponse;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string SWITCH_ON_FORM =
    "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
    "application/x-www-form-urlencoded\r\nContent-Length: 13\r\n\r\nvlanEnabled=1";

// Reads one whole answer from a connection that stays open.
RawResponse readAnswer(RawClient &client, std::chrono::seconds timeout)
{
    std::string received;
    std::vector<RawResponse> answers;
    auto deadline = Clock::now() + timeout;
    while (answers.empty() && Clock::now() < deadline) {
        std::string more;
        client.readToClose(std::min(deadline, Clock::now() + 50ms), &more);
        received += more;
        answers = e2e::splitResponses(received);
    }
    return answers.empty() ? RawResponse() : answers.front();
}

// The descriptors a process has open, in order: "0 1 2".
std::string openDescriptors(pid_t pid)
{
    std::vector<int> fds;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (int fd = 0; fd < 1024; ++fd)
        if (access((folder + "/" + std::to_string(fd)).c_str(), F_OK) == 0)
            fds.push_back(fd);
    std::string text;
    for (int fd : fds)
        text += (text.empty() ? "" : " ") + std::to_string(fd);
    return text;
}

class RestartCommandTest : public e2e::LiveHostTest
{
  protected:
    std::vector<std::string> args() const override
    {
        return {"--store", dir.file("store.json"), "--restart-cmd",
                std::string(OPEN_FDS_RESTART) + " " + dir.file("fds.txt")};
    }
};

// The restart child (a copy of the host, sleeping a second) and the restart command it runs keep
// none of the host's sockets, the triggering client's connection included.
TEST_F(RestartCommandTest, TheRestartHoldsOnlyStdinStdoutAndStderr)
{
    RawClient client(host.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(SWITCH_ON_FORM));
    const RawResponse response = readAnswer(client, 10s);
    ASSERT_EQ(response.status, 200) << response.head;
    const std::vector<std::string> children = e2e::childrenOf(host.pid());
    ASSERT_EQ(children.size(), 1u) << ::testing::PrintToString(children);
    const pid_t child = atoi(children[0].c_str());
    // Its fork handler may still be closing them; the child lives at least a second.
    std::string childFds;
    e2e::waitFor(
        [&] {
            const std::string now = openDescriptors(child);
            if (!now.empty())
                childFds = now;
            return childFds == "0 1 2";
        },
        3s);
    EXPECT_EQ(childFds, "0 1 2") << "the restart child";
    ASSERT_TRUE(e2e::waitFor([&] { return e2e::fileExists(dir.file("fds.txt")); }, 10s));
    EXPECT_EQ(e2e::readFile(dir.file("fds.txt")), "0 1 2\n") << "the restart command";
    // The client's connection was open all the while.
    EXPECT_FALSE(client.closedByHost());
}

} // namespace
