// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The files the host opens by their names in the store folder, when something else than a plain
// file sits there: a FIFO as the store file is refused at once (it would hang the start until a
// writer came), and a symbolic link as restart.log is not followed (the host would append to the
// file it names); restart.log and restart.lock are used only when they are regular files. A new
// store file takes the mode the umask allows.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

struct LinkCase {
    const char *name;
    const char *link;  // in the store's folder
    bool targetExists; // the file the link names
};

// The host does not follow a symbolic link to the store file, restart.log or restart.lock: its
// commit would replace the link by a file of its own and leave the file it named stale. Either in
// the store's folder refuses the start, saying so, with the link and its target left as they were.
TEST(HostFilesTest, ASymbolicLinkInTheStoreFolderRefusesTheStart)
{
    const LinkCase cases[] = {
        {"the store file, to a store file", "store.json", true},
        {"the store file, to a file not yet made", "store.json", false},
        {"restart.log", "restart.log", true},
        {"restart.lock", "restart.lock", false},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        // Elsewhere: the setter that makes it writes its restart.log beside it.
        ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
        const std::string target = dir.file("elsewhere/target");
        const std::string link = dir.file(c.link);
        if (c.targetExists) {
            const std::vector<std::string> made = {"call", "setVlanConfig", "vlanEnabled=1",
                                                   "--store", target};
            ASSERT_EQ(e2e::runHost(made, dir).status, 0);
        }
        const std::string before = c.targetExists ? e2e::readFile(target) : "";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        const std::vector<std::vector<std::string>> modes = {
            {"serve", "--listen", "127.0.0.1:0", "--store", dir.file("store.json")},
            {"call", "setVlanConfig", "vlanEnabled=0", "--store", dir.file("store.json")},
        };
        for (const std::vector<std::string> &args : modes) {
            SCOPED_TRACE(args[0]);
            e2e::RunResult got = e2e::runHost(args, dir, 5s);
            EXPECT_EQ(got.status, 1);
            EXPECT_EQ(got.err, "vlancfg-host: " + link + ": a symbolic link, refused\n");
            EXPECT_EQ(e2e::fileExists(target), c.targetExists);
            if (c.targetExists) {
                EXPECT_EQ(e2e::readFile(target), before);
            }
            struct stat info;
            EXPECT_TRUE(lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
        }
    }
}

// A link made while the host runs is not followed either.
TEST(HostFilesTest, ARestartLogThatIsASymbolicLinkIsNotFollowed)
{
    e2e::TempDir dir;
    const std::string victim = dir.file("victim");
    e2e::writeFile(victim, "untouched\n");
    const std::string log = dir.file("restart.log");
    e2e::HostProcess host;
    ASSERT_TRUE(host.start({"--store", dir.file("store.json")}, dir)) << host.err();
    ASSERT_EQ(symlink(victim.c_str(), log.c_str()), 0);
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

enum class Stand { FIFO, NULL_DEVICE, FULL_DEVICE, FULL_FOLDER };

struct RestartFileCase {
    const char *name;
    const char *file; // beside the store
    Stand stand;      // what sits there instead of a plain file
    bool command;     // with --restart-cmd, which the lock serves
    const char *said; // on stderr, after the file's path
};

// Neither file is used unless it is a regular file, and nothing waits on it: a FIFO without a
// reader would hold the restart child past the host's end. The lock refused, restarts still run,
// unmerged; a log that cannot be written is said, never "logged to".
const RestartFileCase RESTART_FILE_CASES[] = {
    {"log_fifo", "restart.log", Stand::FIFO, false, ": not a regular file, refused\n"},
    {"log_device", "restart.log", Stand::FULL_DEVICE, false, ": not a regular file, refused\n"},
    {"log_on_a_full_folder", "restart.log", Stand::FULL_FOLDER, false,
     ": no space left on the device\n"},
    {"lock_fifo", "restart.lock", Stand::FIFO, true,
     ": not a regular file, refused, restarting without merging\n"},
    {"lock_null_device", "restart.lock", Stand::NULL_DEVICE, true,
     ": not a regular file, refused, restarting without merging\n"},
};

void PrintTo(const RestartFileCase &c, std::ostream *out)
{
    *out << c.name;
}

class RestartFileTest : public ::testing::TestWithParam<RestartFileCase>
{
  protected:
    void TearDown() override
    {
        if (!mounted.empty())
            umount(mounted.c_str());
    }

    // The store's folder: dir, or a folder of 16 KiB already full.
    std::string storeFolder(Stand stand)
    {
        if (stand != Stand::FULL_FOLDER)
            return dir.path();
        const std::string folder = dir.file("full");
        mkdir(folder.c_str(), 0755);
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
            return "";
        mounted = folder;
        e2e::writeFile(folder + "/restart.log", "");
        e2e::writeFile(folder + "/filler", std::string(64 * 1024, 'f'));
        return folder;
    }

    e2e::TempDir dir;
    std::string mounted;
};

TEST_P(RestartFileTest, IsRefusedWithALineAndNeverWaitedOn)
{
    const RestartFileCase &c = GetParam();
    const std::string folder = storeFolder(c.stand);
    if (folder.empty())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = folder + "/" + c.file;
    const dev_t devices[] = {0, makedev(1, 3), makedev(1, 7)};
    if (c.stand == Stand::FIFO)
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else if (c.stand != Stand::FULL_FOLDER &&
             mknod(path.c_str(), S_IFCHR | 0644, devices[c.stand == Stand::NULL_DEVICE ? 1 : 2]) !=
                 0)
        GTEST_SKIP() << "no device node can be made here";
    std::vector<std::string> args = {"--store", folder + "/store.json"};
    const std::string ran = dir.file("ran");
    if (c.command)
        args.insert(args.end(), {"--restart-cmd", "sh -c 'echo ran >> " + ran + "'"});
    e2e::HostProcess host;
    ASSERT_TRUE(host.start(args, dir)) << host.err();
    httplib::Client client("127.0.0.1", host.port());
    auto res =
        client.Post("/api/setVlanConfig", "vlanEnabled=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string line = std::string("run_init_script: cannot ") +
                             (c.command                       ? "open "
                              : c.stand == Stand::FULL_FOLDER ? "write to "
                                                              : "append to ") +
                             path + c.said;
    EXPECT_TRUE(e2e::waitFor([&] { return host.err().find(line) != std::string::npos; }, 5s))
        << host.err();
    // The restart child has ended: nothing held it.
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::liveDescendantsOf(host.pid()) == 0; }, 5s));
    EXPECT_EQ(e2e::readFile(ran), c.command ? "ran\n" : "");
    EXPECT_EQ(host.err().find("logged to"), std::string::npos) << host.err();
    EXPECT_EQ(host.stop(), 0) << host.err();
}

INSTANTIATE_TEST_SUITE_P(Files, RestartFileTest, ::testing::ValuesIn(RESTART_FILE_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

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
