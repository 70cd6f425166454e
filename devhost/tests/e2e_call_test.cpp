// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// vlancfg-host call: one request without a server, the reply alone on stdout.

#include "devhost/tests/e2e_fixtures.h"

namespace
{

using namespace e2e;

// Three separate processes share one store path: the first reads the defaults, the second switches
// VLAN support on, and the third must report the seeded entry. It can learn of that entry only
// from the store file, so the last check also shows that the setter committed.
TEST(HostCallTest, PrintsTheReplyAloneOnStdout)
{
    TempDir dir;
    std::string store = dir.file("store.json");
    e2e::RunResult got = e2e::runHost({"call", "getVlanConfig", "--store", store, "--trace"}, dir);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "{\n\t\"vlanEnabled\":\t\"0\"\n}\n");
    // Full equality, not a search: with --trace the getter's stderr must hold this one store call
    // and nothing else.
    EXPECT_EQ(got.err, "  get MIB_VLAN_ENABLED (3413) -> 0\n");

    got = e2e::runHost({"call", "setVlanConfig", "vlanEnabled=1", "--store", store}, dir);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, SETTER_REPLY + "\n");
    // The module's own lines go to stderr; the restart ran before the call ended.
    EXPECT_NE(got.err.find("set apmib_enabled ok!\n"), std::string::npos) << got.err;
    // No --restart-cmd is given here, so the restart shows in restart.log and not in the
    // restart.marker of HostTest's script.
    EXPECT_NE(e2e::readFile(dir.file("restart.log")).find(" run_init_script all (pid "),
              std::string::npos);
    got = e2e::runHost({"call", "getVlan8021Q_Config", "--store", store}, dir);
    EXPECT_EQ(got.out, REPORT_D + "\n");
}

struct CallFailureCase {
    const char *name;
    std::vector<std::string> args;
    std::string message;
};

// The messages are searched for within stderr, because the unknown fault case gives just the start
// of its message.
TEST(HostCallTest, FailsWithStatusOneAndTheMessageOnStderr)
{
    TempDir dir;
    std::string store = dir.file("store.json");
    const CallFailureCase cases[] = {
        {"setter failure",
         {"call", "setVlanConfig", "vlanEnabled=1", "--fail-store", "set:MIB_VLAN_OPMODE"},
         "vlancfg-host: Set VLAN OPMODE error!\n"},
        {"unknown hook", {"call", "noSuchHook"}, "vlancfg-host: no hook named \"noSuchHook\"\n"},
        {"field without a value",
         {"call", "setVlanConfig", "vlanEnabled"},
         "vlancfg-host: field \"vlanEnabled\": expected NAME=VALUE\n"},
        {"unknown fault",
         {"call", "getVlanConfig", "--fail-store", "set:NOPE"},
         "vlancfg-host: unknown store fault \"set:NOPE\""},
    };
    for (const CallFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // One store path for the four cases lets the single check after the loop cover them: a
        // commit by any of them would leave the file behind.
        args.insert(args.end(), {"--store", store});
        e2e::RunResult got = e2e::runHost(args, dir);
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.out, "");
        EXPECT_NE(got.err.find(c.message), std::string::npos) << got.err;
    }
    EXPECT_FALSE(e2e::fileExists(store));
}

} // namespace
