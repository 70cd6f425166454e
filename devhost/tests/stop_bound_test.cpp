// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// SIGTERM ends the host within its bound whatever a hook does: a hook that takes a minute (a
// getter on the connections' thread, a setter on a hook thread) is named on stderr 5 s after the
// signal and left behind, the host ends with status 1, and the store file is as the last finished
// commit left it, with no temporary file beside it.
#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    while (dirent *entry = dir != nullptr ? readdir(dir) : nullptr)
        names.push_back(entry->d_name);
    if (dir != nullptr)
        closedir(dir);
    return names;
}

struct SlowHookCase {
    const char *hook;
    const char *method;
    bool commits; // the hook commits before it waits
};

TEST(StopBoundTest, AHookThatTakesAMinuteDoesNotHoldTheStop)
{
    const SlowHookCase cases[] = {
        {"getSlowly", "GET", false},
        {"setSlowly", "POST", true},
    };
    for (const SlowHookCase &c : cases) {
        SCOPED_TRACE(c.hook);
        e2e::TempDir dir;
        const std::string store = dir.file("store.json");
        e2e::HostProcess host;
        ASSERT_TRUE(host.start({"--store", store, "--module", SLOW_MODULE}, dir)) << host.err();
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(std::string(c.method) + " /api/" + c.hook +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
        // The hook runs: the setter's commit is in the file.
        if (c.commits) {
            ASSERT_TRUE(e2e::waitFor(
                [&] {
                    return e2e::readFile(store).find("\"MIB_VLAN_ENABLED\",\"value\":1") !=
                           std::string::npos;
                },
                5s));
        } else {
            std::this_thread::sleep_for(300ms);
        }
        const std::string committed = e2e::readFile(store);
        const auto signalled = Clock::now();
        const int status = host.stop(SIGTERM);
        const double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
        EXPECT_EQ(status, 1) << host.err();
        EXPECT_GE(seconds, 4.5);
        EXPECT_LT(seconds, 6.0);
        EXPECT_NE(host.err().find(std::string("vlancfg-host: ") + c.hook +
                                  " still running 5 s after the stop: ended without it\n"),
                  std::string::npos)
            << host.err();
        RecordProperty(std::string("stop_ms_") + c.hook, static_cast<int>(seconds * 1000));
        EXPECT_EQ(e2e::readFile(store), committed);
        for (const std::string &name : filesIn(dir.path()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

} // namespace
