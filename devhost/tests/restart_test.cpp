// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// run_init_script of the development host: the restart log or the restart command, run from a
// forked child of the threaded host.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/framework/tavolib_control.h"
#include "devhost/tests/host_process.h"

namespace
{

// The restart command belongs to the whole process, not to a fixture, so each test has to leave
// none behind for the next.
class RestartTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        std::string error;
        devhost::setRestartCommand({}, &error);
    }

    // run_init_script as the module calls it: in a forked child of this threaded process.
    int runInChild(const char *which)
    {
        // Keeps a second thread alive around the fork, which copies only the calling thread into
        // the child.
        std::thread busy([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        pid_t pid = fork();
        // _exit ends the child without running exit handlers or flushing buffers copied from the
        // test process. Any failure of run_init_script shows up as 3.
        if (pid == 0)
            _exit(run_init_script(which) == 0 ? 0 : 3);
        // Joined before anything can return, as destroying a thread that is still joinable ends
        // the program.
        busy.join();
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    e2e::TempDir dir;
};

TEST_F(RestartTest, WithoutACommandAppendsATimestampedLine)
{
    std::string log = dir.file("restart.log");
    devhost::setRestartLog(log);
    time_t before = time(nullptr);
    EXPECT_EQ(runInChild("all"), 0);
    EXPECT_EQ(runInChild("all"), 0);
    std::string text = e2e::readFile(log);
    std::smatch parts;
    // The search finds the first line only; the newline count at the end accounts for the second
    // run.
    const std::regex line(
        R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z run_init_script all \(pid \d+\)\n)");
    ASSERT_TRUE(std::regex_search(text, parts, line)) << text;
    // struct tm counts years from 1900 and months from 0, so month 03 becomes 2. timegm reads the
    // fields as UTC, matching the Z in the line.
    struct tm when = {};
    when.tm_year = std::stoi(parts[1]) - 1900;
    when.tm_mon = std::stoi(parts[2]) - 1;
    when.tm_mday = std::stoi(parts[3]);
    when.tm_hour = std::stoi(parts[4]);
    when.tm_min = std::stoi(parts[5]);
    when.tm_sec = std::stoi(parts[6]);
    EXPECT_LE(std::abs(static_cast<long>(timegm(&when) - before)), 5) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(RestartTest, CommandRunsWithTheArgumentAppendedAndNoShell)
{
    std::string script = dir.file("restart.sh");
    e2e::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n", 0755);
    std::string error;
    ASSERT_TRUE(devhost::setRestartCommand({script, "two words", "$HOME"}, &error)) << error;
    EXPECT_EQ(runInChild("all"), 0);
    EXPECT_EQ(e2e::readFile(dir.file("args")), "two words|$HOME|all|");

    ASSERT_TRUE(devhost::setRestartCommand({"false"}, &error)) << error;
    EXPECT_EQ(runInChild("all"), 3);
}

// Refused at the start rather than at every restart: what cannot be run, a folder included
// (it has x bits too), by its path or by a name found in PATH.
TEST_F(RestartTest, WhatCannotBeRunIsRefused)
{
    e2e::writeFile(dir.file("plain"), "#!/bin/sh\n", 0644);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", dir.path().c_str(), 1);
    const std::vector<std::string> refused = {dir.file("missing"), "no-such-program-here",
                                              dir.file("plain"), dir.file("folder"), "folder"};
    for (const std::string &program : refused) {
        SCOPED_TRACE(program);
        std::string error;
        EXPECT_FALSE(devhost::setRestartCommand({program}, &error));
        EXPECT_EQ(error, "restart command: no program " + program + " to run");
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
