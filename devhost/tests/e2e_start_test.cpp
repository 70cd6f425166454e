// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How vlancfg-host starts: over a store file a killed host left, a bad store file, a bad module,
// and the static routes it reads at the start.
#include <atomic>
#include <thread>

#include "devhost/tests/e2e_fixtures.h"

namespace
{

using namespace e2e;

// Each round lets more commits through before the kill, at least 5, 25 and 45, so that the kill
// falls at different points of the stream.
TEST(HostStartTest, KilledInTheMiddleOfCommitsLeavesALoadableStore)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        std::string store = dir.file("store.json");
        HostProcess host;
        ASSERT_TRUE(host.start({"--store", store, "--restart-cmd", "/bin/true"}, dir))
            << host.err();
        auto first = clientOf(host);
        // One answered apply before the stream starts, so a complete store file exists whenever
        // the kill comes.
        auto res = first->Post("/api/setVlan8021Q_Config", FORM_A);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        std::atomic<int> commits{0};
        std::thread stream([&] {
            auto client = clientOf(host);
            for (int i = 0; i < 2000; ++i) {
                // Starts with form B because form A is already in place, so each request changes
                // the table and gives the commit new content.
                auto r = i % 2 == 0
                             ? client->Post("/api/setVlan8021Q_Config", FORM_B, "application/json")
                             : client->Post("/api/setVlan8021Q_Config", FORM_A);
                // This is how the thread normally ends: the kill makes its next request fail. The
                // 2000 is just an upper limit.
                if (!r || r->status != 200)
                    return;
                ++commits;
            }
        });
        ASSERT_TRUE(e2e::waitFor([&] { return commits >= 5 + 20 * round; }, 10s));
        // stop() reports death by a signal as 128 plus its number, here 128 + 9 = 137. The join
        // comes after it, since the kill is what ends the stream.
        EXPECT_EQ(host.stop(SIGKILL), 128 + SIGKILL);
        stream.join();

        bool parsed = false;
        Table table = tableOf(e2e::readFile(store), &parsed);
        ASSERT_TRUE(parsed);
        // Either form may have been committed last, so both tables are accepted, but not a mix of
        // the two.
        EXPECT_TRUE(table == TABLE_A || table == TABLE_B);
        HostProcess again;
        EXPECT_TRUE(again.start({"--store", store, "--restart-cmd", "/bin/true"}, dir))
            << again.err();
        EXPECT_EQ(again.stop(SIGTERM), 0);
    }
}

struct BadStoreCase {
    const char *name;
    std::string text;
    std::string message;
};

TEST(HostStartTest, BadStoreFileStopsTheStartAndIsLeftUntouched)
{
    std::string wrongVid = STORE_AFTER_A;
    // The 9 is the length of "vid":100 with its quotes. The first match lies in the second record,
    // hence "entry 2" in the expected message, which counts from 1.
    wrongVid.replace(wrongVid.find("\"vid\":100"), 9, "\"vid\":70000");
    const BadStoreCase cases[] = {
        {"not JSON", "{\"format\": \"vlancfg-devhost-store\",\n  oops", "not valid JSON (line 2"},
        {"a wrong value", wrongVid,
         "MIB_VLAN_TBL (36183): entry 2: vid 70000 is not an integer from 0 to 65535"},
        {"empty", "", "not valid JSON (line 1, column 1)"},
    };
    for (const BadStoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string store = dir.file("store.json");
        e2e::writeFile(store, c.text);
        HostProcess host;
        EXPECT_FALSE(host.start({"--store", store}, dir));
        EXPECT_EQ(host.exitStatus(), 1);
        EXPECT_NE(host.err().find("vlancfg-host: " + store + ": " + c.message), std::string::npos)
            << host.err();
        EXPECT_EQ(e2e::readFile(store), c.text);
        // The call command must refuse the same file, and the check after it shows that it leaves
        // the text alone too.
        EXPECT_EQ(e2e::runHost({"call", "getVlanConfig", "--store", store}, dir).status, 1);
        EXPECT_EQ(e2e::readFile(store), c.text);

        // Only when asked for.
        EXPECT_TRUE(host.start({"--store", store, "--reset-store"}, dir)) << host.err();
        EXPECT_EQ(host.stop(SIGTERM), 0);
        bool parsed = false;
        // tableOf sets parsed only when it finds the VLAN table item, so the two checks together
        // mean that the reset wrote a store with an empty table, not an empty or missing file.
        EXPECT_TRUE(tableOf(e2e::readFile(store), &parsed).empty());
        EXPECT_TRUE(parsed);
    }
}

struct ModuleCase {
    const char *name;
    std::string module;
    std::string message;
};

TEST(HostStartTest, RefusesAModuleThatIsMissingDoesNotLoadOrRegistersNothing)
{
    TempDir dir;
    e2e::writeFile(dir.file("text.so"), "not a library\n");
    // The cases follow the steps of loading a module: the file exists, it loads, it has
    // module_init, and module_init registers a hook. Each case passes the steps before the one it
    // fails.
    const ModuleCase cases[] = {
        {"missing", dir.file("missing.so"), "module " + dir.file("missing.so") + ": no such file"},
        {"not a library", dir.file("text.so"), "module " + dir.file("text.so") + ": cannot load: "},
        {"no module_init", APMIB_LIBRARY,
         std::string("module ") + APMIB_LIBRARY + ": has no module_init"},
        {"no hook", EMPTY_MODULE,
         std::string("module ") + EMPTY_MODULE + ": module_init registered no hook"},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        HostProcess host;
        EXPECT_FALSE(host.start({"--store", dir.file("store.json"), "--module", c.module}, dir));
        EXPECT_EQ(host.exitStatus(), 1);
        EXPECT_NE(host.err().find("vlancfg-host: " + c.message), std::string::npos) << host.err();
    }
}

TEST(HostStartTest, StaticRouteServesTheFileAsReadAtStartAndRefusesABadOne)
{
    TempDir dir;
    // The line break inside the array would be lost if the host parsed and reprinted the JSON, so
    // equality shows that the bytes are served as they are.
    const std::string body = "[{\"vlanEnabled\":\"0\"}\n]";
    e2e::writeFile(dir.file("report.json"), body);
    HostProcess host;
    ASSERT_TRUE(host.start({"--store", dir.file("store.json"), "--static-route",
                            "/bench/report=" + dir.file("report.json")},
                           dir))
        << host.err();
    // Overwritten while the host runs: an answer read from disk at request time would carry this
    // text.
    e2e::writeFile(dir.file("report.json"), "changed after the start");
    auto res = clientOf(host)->Get("/bench/report");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, body);
    EXPECT_EQ(host.stop(SIGTERM), 0);

    // In order: a file that does not exist, a path without its leading slash, and a route without
    // "=" and a file.
    const std::string bad[] = {"/bench/report=" + dir.file("missing.json"),
                               "bench/report=" + dir.file("report.json"), "/bench/report"};
    for (const std::string &route : bad) {
        SCOPED_TRACE(route);
        HostProcess refused;
        EXPECT_FALSE(
            refused.start({"--store", dir.file("store.json"), "--static-route", route}, dir));
        EXPECT_EQ(refused.exitStatus(), 1);
        EXPECT_NE(refused.err().find("vlancfg-host: --static-route " + route), std::string::npos)
            << refused.err();
    }
}

} // namespace
