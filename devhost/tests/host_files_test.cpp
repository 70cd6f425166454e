// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The files the host opens by their names in the store folder, when something else than a plain
// file sits there: a FIFO as the store file is refused at once (it would hang the start until a
// writer came), and a symbolic link as restart.log is not followed (the host would append to the
// file it names). A new store file takes the mode the umask allows.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/tests/host_process.h"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// "At once": well within what a person waits for a start to fail.
constexpr auto REFUSED_WITHIN = 1s;

bool isFifo(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST(HostFilesTest, AFifoAsTheStoreFileIsRefusedAtOnceInBothModes)
{
    e2e::TempDir dir;
    const std::string fifo = dir.file("store.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> modes = {
        {"serve", "--listen", "127.0.0.1:0", "--store", fifo},
        {"call", "getVlanConfig", "--store", fifo},
    };
    for (const std::vector<std::string> &args : modes) {
        SCOPED_TRACE(args[0]);
        Clock::time_point start = Clock::now();
        e2e::RunResult got = e2e::runHost(args, dir, 5s);
        EXPECT_LT(Clock::now() - start, REFUSED_WITHIN);
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "vlancfg-host: " + fifo + ": not a regular file, not a store file\n");
        EXPECT_TRUE(isFifo(fifo));
    }
}

// Nothing of the start blocks SIGTERM: a start waiting on a file (here a static route's FIFO,
// which has no writer) ends at the signal.
TEST(HostFilesTest, SigtermEndsAStartThatWaits)
{
    e2e::TempDir dir;
    const std::string fifo = dir.file("page.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    e2e::HostProcess host;
    EXPECT_FALSE(host.start({"--store", dir.file("store.json"), "--static-route", "/p=" + fifo},
                            dir, "127.0.0.1:0", 500ms));
    ASSERT_GT(host.pid(), 0) << "the start did not wait: " << host.err();
    Clock::time_point sent = Clock::now();
    EXPECT_EQ(host.stop(SIGTERM), 128 + SIGTERM);
    EXPECT_LT(Clock::now() - sent, REFUSED_WITHIN);
}

TEST(HostFilesTest, ARestartLogThatIsASymbolicLinkIsNotFollowed)
{
    e2e::TempDir dir;
    const std::string victim = dir.file("victim");
    e2e::writeFile(victim, "untouched\n");
    const std::string log = dir.file("restart.log");
    ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
    e2e::HostProcess host;
    ASSERT_TRUE(host.start({"--store", dir.file("store.json")}, dir)) << host.err();
    httplib::Client client("127.0.0.1", host.port());
    auto res =
        client.Post("/api/setVlanConfig", "vlanEnabled=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string refusal =
        "run_init_script: cannot append to " + log + ": a symbolic link, refused\n";
    EXPECT_TRUE(e2e::waitFor([&] { return host.err().find(refusal) != std::string::npos; }, 5s))
        << host.err();
    EXPECT_EQ(e2e::readFile(victim), "untouched\n");
    EXPECT_EQ(host.stop(), 0) << host.err();
}

TEST(StoreFileModeTest, ANewStoreFileTakesTheModeTheUmaskAllows)
{
    struct ModeCase {
        mode_t umask;
        mode_t mode;
    };
    for (const ModeCase c : {ModeCase{077, 0600}, ModeCase{027, 0640}, ModeCase{022, 0644}}) {
        SCOPED_TRACE(c.umask);
        e2e::TempDir dir;
        const mode_t before = umask(c.umask);
        e2e::RunResult run = e2e::runHost(
            {"call", "setVlanConfig", "vlanEnabled=1", "--store", dir.file("store.json")}, dir);
        umask(before);
        ASSERT_EQ(run.status, 0) << run.err;
        struct stat info;
        ASSERT_EQ(stat(dir.file("store.json").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
}

} // namespace
