// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"

namespace
{

double monotonicSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string fileText(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Points stdout at a file, fully buffered, as when the host's output goes to a log file.
class StdoutToFile
{
  public:
    explicit StdoutToFile(const std::string &path)
    {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        close(fd);
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    }
    ~StdoutToFile()
    {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        setvbuf(stdout, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    }

  private:
    int saved_;
};

// A real fork: the child is a copy of this process, with whatever stdout held at the fork.
TEST(RestartChildTest, ChildRestartsAfterASecondAndEndsWithStatus1WithoutRepeatingOutput)
{
    doubles::resetAll();
    const std::string base = testing::TempDir() + "vlancfg_restart_" + std::to_string(getpid());
    const std::string outPath = base + ".out";
    const std::string markerPath = base + ".marker";
    unlink(markerPath.c_str());
    doubles::host().initScriptMarker = markerPath;
    // The runner flushes stdout: anything still buffered at the fork would go out from the child
    // as well as from the host.
    doubles::host().initScriptPrints = true;
    storeSetInt(MIB_OP_MODE, 0);
    doubles::setTable({apply::record(FORWARD_RULE_BRIDGE, 2, 0x10, 0)});

    int result = -1;
    double beforeCall = 0;
    double afterReply = 0;
    int status = 0;
    pid_t child = 0;
    {
        StdoutToFile redirect(outPath);
        beforeCall = monotonicSeconds();
        result = doubles::serveRequest(setVlanConfig, {{"vlanEnabled", "1"}});
        afterReply = monotonicSeconds();
        child = waitpid(-1, &status, 0);
    }

    EXPECT_EQ(result, 0);
    EXPECT_EQ(doubles::host().setReplies, std::vector<std::string>{"30 reserv"});
    // The restart ran in the child alone.
    EXPECT_EQ(doubles::runInitScriptCalls(), 0);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "more than one child";
    EXPECT_EQ(errno, ECHILD);

    EXPECT_EQ(fileText(outPath), "set apmib_enabled ok!\nVLAN_TBL_NUM =1\nrun_init_script all\n");

    std::istringstream marker(fileText(markerPath));
    std::string which;
    double ranAt = 0;
    ASSERT_TRUE(marker >> which >> ranAt);
    EXPECT_EQ(which, "all");
    EXPECT_FALSE(marker >> which) << "run_init_script ran more than once";
    EXPECT_GE(ranAt - beforeCall, 1.0);
    EXPECT_LT(ranAt - afterReply, 2.0);
    unlink(outPath.c_str());
    unlink(markerPath.c_str());
}

} // namespace
