// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A commit that cannot reach the store file: the module does not look at the result, as on the
// router, but the host says so on stderr at every such commit and in the setter's answer, which
// stays 200 with "ok":true (the hook did its part) and adds "committed":false with the reason.
// The store file keeps what it held.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/tests/host_process.h"

namespace
{

// The store folder a test fills: a tmpfs of 4 pages, room for the store file and little else.
constexpr const char *FULL_TMPFS_OPTIONS = "size=16k";

const std::string SETTER_ANSWER_HEAD =
    "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30";
const std::string COMMIT_FAILED_LINE =
    "vlancfg-host: setVlanConfig: commit failed, the store file is unchanged: ";

size_t count(const std::string &text, const std::string &part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Fills the file system of folder until a write fails for want of space.
void fill(const std::string &folder)
{
    int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const std::string byte = "x";
    while (write(fd, byte.data(), 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

enum class Spoil { NONE, FULL, READ_ONLY, DIRECTORY };

struct CommitCase {
    const char *name;
    Spoil spoil;
    bool tmpfs;
    const char *reason; // the end of "commitError"; nullptr: the commit works
};

const CommitCase CASES[] = {
    {"Works", Spoil::NONE, false, nullptr},
    {"FolderFullOnTmpfs", Spoil::FULL, true, ": No space left on device"},
    {"FolderRemountedReadOnlyOnTmpfs", Spoil::READ_ONLY, true, ": Read-only file system"},
    {"StoreFileReplacedByADirectory", Spoil::DIRECTORY, false, ": Is a directory"},
};

void PrintTo(const CommitCase &c, std::ostream *out)
{
    *out << c.name;
}

class FailedCommitTest : public ::testing::TestWithParam<CommitCase>
{
  protected:
    void TearDown() override
    {
        if (host.pid() > 0) {
            EXPECT_EQ(host.stop(), 0) << host.err();
        }
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }

    e2e::TempDir dir;
    e2e::HostProcess host;
    std::string folder = dir.file("store");
    bool mounted = false;
};

TEST_P(FailedCommitTest, IsLoggedAndFlaggedInTheAnswer)
{
    const CommitCase &c = GetParam();
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    if (c.tmpfs) {
        if (mount("vlancfg-test", folder.c_str(), "tmpfs", 0, FULL_TMPFS_OPTIONS) != 0)
            GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << strerror(errno)
                         << "): needs root with CAP_SYS_ADMIN";
        mounted = true;
    }
    const std::string store = folder + "/store.json";
    ASSERT_TRUE(host.start({"--store", store, "--reset-store"}, dir)) << host.err();
    const std::string before = e2e::readFile(store);
    switch (c.spoil) {
    case Spoil::NONE:
        break;
    case Spoil::FULL:
        fill(folder);
        break;
    case Spoil::READ_ONLY:
        ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << strerror(errno);
        break;
    case Spoil::DIRECTORY:
        ASSERT_EQ(unlink(store.c_str()), 0);
        ASSERT_EQ(mkdir(store.c_str(), 0755), 0);
        break;
    }

    httplib::Client client("127.0.0.1", host.port());
    for (int setter = 1; setter <= 2; ++setter) {
        SCOPED_TRACE(setter);
        auto res =
            client.Post("/api/setVlanConfig", "vlanEnabled=1", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        const std::string err = host.settledErr();
        if (c.reason == nullptr) {
            EXPECT_EQ(res->body, SETTER_ANSWER_HEAD + ",\"committed\":true}");
            EXPECT_EQ(count(err, COMMIT_FAILED_LINE), 0u) << err;
            continue;
        }
        const std::string head = SETTER_ANSWER_HEAD + ",\"committed\":false,\"commitError\":\"";
        EXPECT_EQ(res->body.compare(0, head.size(), head), 0) << res->body;
        const std::string tail = std::string(c.reason) + "\"}";
        ASSERT_GT(res->body.size(), head.size() + tail.size()) << res->body;
        EXPECT_EQ(res->body.substr(res->body.size() - tail.size()), tail) << res->body;
        // A line every time, with the reason the answer gives.
        const std::string why = res->body.substr(head.size(), res->body.size() - head.size() - 2);
        EXPECT_EQ(count(err, COMMIT_FAILED_LINE), static_cast<size_t>(setter)) << err;
        EXPECT_NE(err.find(COMMIT_FAILED_LINE + why + "\n"), std::string::npos) << err;
    }
    if (c.spoil == Spoil::DIRECTORY) {
        struct stat info;
        EXPECT_TRUE(stat(store.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    } else if (c.reason != nullptr) {
        EXPECT_EQ(e2e::readFile(store), before);
    } else {
        EXPECT_NE(e2e::readFile(store), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Commits, FailedCommitTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CommitCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
