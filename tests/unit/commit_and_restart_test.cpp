// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <setjmp.h>

#include <string>
#include <vector>

#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"
#include "vlan/commit_and_restart.h"

namespace
{

using doubles::events;
using doubles::host;
using doubles::os;

class CommitAndRestartTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The reset comes first so that events, faults and stored values of an earlier test do not
        // reach this one; the process script is set on the fresh state.
        doubles::resetAll();
        os().processScripted = true;
    }

    int run(int opMode)
    {
        return commitAndRestart(doubles::hookConn(), doubles::hookReplyTo(), opMode);
    }
};

// The word is the mode with 4 ORed in: 2 gives 6, 4 stays 4 because the bit is already set, and -1
// stays -1 because every bit is.
struct WordCase {
    int opMode;
    int word;
};

// Bit value 4 is ORed in; every other bit of the mode stays.
const WordCase WORD_CASES[] = {{0, 4}, {1, 5}, {2, 6}, {4, 4}, {-1, -1}};

// GoogleTest finds this overload through the row type's namespace and uses it in failure output.
void PrintTo(const WordCase &c, std::ostream *out)
{
    *out << "mode " << c.opMode;
}

class CommitWordTest : public CommitAndRestartTest, public ::testing::WithParamInterface<WordCase>
{
};

TEST_P(CommitWordTest, WritesTheModeWithBit4ThenCommitsForksAndReplies)
{
    const WordCase &c = GetParam();
    storeSetInt(MIB_OP_MODE, 77); // the word comes from the argument, never from the store
    EXPECT_EQ(run(c.opMode), 0);
    const std::vector<std::string> expected = {
        "set MIB_VLAN_OPMODE (3412) " + std::to_string(c.word) + " -> ok", "commit 4 -> ok", "fork",
        "websSetCfgResponse 30 reserv"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(storeInt(MIB_VLAN_OPMODE), c.word);
    // The event list shows that the commit was asked for; this shows that the store took it, with
    // the value 4.
    EXPECT_EQ(doubles::acceptedCommits(), std::vector<int>{4});
}

INSTANTIATE_TEST_SUITE_P(Modes, CommitWordTest, ::testing::ValuesIn(WORD_CASES),
                         [](const testing::TestParamInfo<WordCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so mode -1 becomes Minus1.
                             const int mode = info.param.opMode;
                             return (mode < 0 ? "Minus" : "") +
                                    std::to_string(mode < 0 ? -mode : mode);
                         });

struct TailCase {
    const char *name;
    // Empty for no fault, otherwise an operation, alone or with its item, as in
    // set:MIB_VLAN_OPMODE.
    const char *failingOp;
    // A positive value is the child's id as the parent sees it, and -1 a failed fork. The child's
    // own 0 is left to the separate test below, since that path does not return.
    pid_t forkResult;
    std::vector<std::string> events;
    int result;
    std::vector<std::string> messages;
};

const TailCase TAIL_CASES[] = {
    {"child started",
     "",
     4242,
     {"set MIB_VLAN_OPMODE (3412) 6 -> ok", "commit 4 -> ok", "fork",
      "websSetCfgResponse 30 reserv"},
     0,
     {}},
    {"failed commit goes unnoticed",
     "commit",
     4242,
     {"set MIB_VLAN_OPMODE (3412) 6 -> ok", "commit 4 -> fail: injected fault", "fork",
      "websSetCfgResponse 30 reserv"},
     0,
     {}},
    {"failed fork: no restart, the same reply",
     "",
     -1,
     {"set MIB_VLAN_OPMODE (3412) 6 -> ok", "commit 4 -> ok", "fork",
      "websSetCfgResponse 30 reserv"},
     0,
     {}},
    {"refused word: no commit, no child, no reply",
     "set:MIB_VLAN_OPMODE",
     4242,
     {"set MIB_VLAN_OPMODE (3412) 6 -> fail: injected fault", "ERR_MSG Set VLAN OPMODE error!"},
     -1,
     {"Set VLAN OPMODE error!"}},
};

void PrintTo(const TailCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommitTailTest : public CommitAndRestartTest, public ::testing::WithParamInterface<TailCase>
{
};

TEST_P(CommitTailTest, EndsAsTheHostExpects)
{
    const TailCase &c = GetParam();
    os().forkResult = c.forkResult;
    if (*c.failingOp != '\0')
        doubles::failStoreOp(c.failingOp);
    // Mode 2 is used for every row, which is why each expected word is 6.
    EXPECT_EQ(run(2), c.result);
    EXPECT_EQ(events(), c.events);
    EXPECT_EQ(host().messages, c.messages);
    // Restarting the services belongs to the child, so the parent must not do it, not even when
    // the fork fails.
    EXPECT_EQ(doubles::runInitScriptCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, CommitTailTest, ::testing::ValuesIn(TAIL_CASES),
                         [](const testing::TestParamInfo<TailCase> &info) {
                             return apply::testName(info.param.name);
                         });

// The child sleeps, restarts every service and ends with _exit(1): no reply from it, and no
// return into the host's request handling.
TEST_F(CommitAndRestartTest, ChildRestartsTheServicesAfterASecondAndEndsWithUnderscoreExit)
{
    // Result 0 sends commitAndRestart down the child's branch inside the test process.
    os().forkResult = 0;
    sigjmp_buf childEnd;
    // The scripted _exit jumps back to this point instead of ending the process, which would take
    // the test run with it.
    os().childEnd = &childEnd;
    // Changed between sigsetjmp and the jump back, a plain local would have an indeterminate value
    // afterwards; volatile keeps it readable.
    volatile bool returned = false;
    // The first pass yields 0 and runs the call; the jump back arrives with a nonzero value and
    // skips the block, so returned turns true only if the call comes back normally.
    if (sigsetjmp(childEnd, 1) == 0) {
        run(0);
        returned = true;
    }
    EXPECT_FALSE(returned);
    const std::vector<std::string> expected = {"set MIB_VLAN_OPMODE (3412) 4 -> ok",
                                               "commit 4 -> ok",
                                               "fork",
                                               "sleep 1",
                                               "run_init_script all",
                                               "_exit 1"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(os().childStatus, 1);
    EXPECT_TRUE(host().setReplies.empty());
}

} // namespace
