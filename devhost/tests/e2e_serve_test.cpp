// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// vlancfg-host serve with the real module, driven over HTTP as the management page or a firmware
// engineer would: every hook, the store file, the restart, errors, concurrency, the trace, stops.
#include <atomic>
#include <set>
#include <thread>

#include "devhost/app/hook_runner.h"
#include "devhost/app/request_fields.h"

#include "devhost/tests/e2e_fixtures.h"

namespace
{

using namespace e2e;

// Runs on a store path with no file yet, so the answers are the store's defaults. The first
// request goes through the client directly because get() hands back the body without the headers.
TEST_F(HostTest, GettersAnswerTheDefaultsAsJson)
{
    auto res = client->Get("/api/getVlanConfig");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, "{\n\t\"vlanEnabled\":\t\"0\"\n}");
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), EMPTY_REPORT);
    // POST works as GET does, and a getter ignores the fields it is given.
    res = client->Post("/api/getVlan8021Q_Config", httplib::Params{{"vlanEnabled", "1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, EMPTY_REPORT);

    cJSON *facts = cJSON_Parse(get("/api/getOtherConfig").c_str());
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(facts), 24);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(facts, "wlanBand2G5GSelect")->valuedouble, 2);
    // The brackets are part of a flat key name: the reply is one object of 24 members, not an
    // object holding an array.
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(facts, "portDisplayName[17]")->valuestring,
                 "wlan2-vxd");
    cJSON_Delete(facts);
    EXPECT_FALSE(e2e::fileExists(store())) << "a read must not create the store file";
}

// The table starts empty, so the switch seeds TABLE_D: mask 0x10 is bit 4, and slot n is bit n -
// 1, which is why REPORT_D shows slot 5 with VLAN id 2.
TEST_F(HostTest, SwitchingVlanSupportOnSeedsTheDefaultEntry)
{
    auto res = client->Post("/api/setVlanConfig", "{\"vlanEnabled\": 1}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"1\"\n}");
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_D);
}

TEST_F(HostTest, AppliedTableIsReportedCommittedAndKeptAcrossARestart)
{
    EXPECT_EQ(applyA(), "200 " + SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_A);
    // Compared byte for byte, so item order and spacing count too. Slots 3 and 4 of form A give
    // bits 2 and 3 (0xC), and the WAN bit makes that 0xD, the 13 in the file.
    EXPECT_EQ(e2e::readFile(store()), STORE_AFTER_A);
    EXPECT_EQ(get("/store"), STORE_AFTER_A);

    ASSERT_EQ(host.stop(SIGTERM), 0);
    ASSERT_TRUE(host.start(args(), dir)) << host.err();
    // A client keeps the port it was built with, so each new start of the host needs a new client.
    client = clientOf(host);
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_A);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"1\"\n}");
}

TEST_F(HostTest, AFieldInBothTheQueryAndTheBodyIsRefused)
{
    // The whole store text is kept, so a change to any item by the refused request would show, not
    // just one to vlanEnabled.
    const std::string before = get("/store");
    auto res = client->Post("/api/setVlanConfig?vlanEnabled=0", "{\"vlanEnabled\":\"1\"}",
                            "application/json");
    ASSERT_TRUE(res);
    // The status and message are the request-field rules' own (request_fields_test.cpp).
    devhost::Fields fields;
    devhost::HttpAnswer refused;
    // Given the same query, content type and body as the request above. It has to refuse them,
    // since the expected status and message are then read from its answer.
    ASSERT_FALSE(devhost::collectFields("vlanEnabled=0", "application/json",
                                        "{\"vlanEnabled\":\"1\"}", &fields, &refused));
    EXPECT_EQ(res->status, refused.status);
    EXPECT_EQ(res->body, devhost::errorBody(refused.error));
    EXPECT_EQ(get("/store"), before);
    // The query alone.
    res = client->Post("/api/setVlanConfig?vlanEnabled=0", "", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"0\"\n}");
}

TEST_F(HostTest, RestartCommandRunsWithAllAboutOneSecondAfterTheReply)
{
    auto res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "0"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // Taken once the reply has arrived, a little after the host sent it, so the measured delay
    // comes out slightly short. The lower bound of 800ms leaves room for that, and the upper bound
    // of 3s for a slow machine and for polling.
    auto replied = std::chrono::steady_clock::now();
    EXPECT_FALSE(e2e::fileExists(dir.file("restart.marker")))
        << "the restart came before the reply";
    // Waits longer than the 3s allowed below, so a restart after 4s fails on its measured time and
    // not as one that never came.
    ASSERT_TRUE(e2e::waitFor([&] { return restartLines() == 1; }, 5s));
    auto elapsed = std::chrono::steady_clock::now() - replied;
    EXPECT_GE(elapsed, 800ms);
    EXPECT_LE(elapsed, 3s);
    // The script echoes its arguments on one line per run, so this text means a single run with
    // the single argument "all".
    EXPECT_EQ(e2e::readFile(dir.file("restart.marker")), "all\n");
}

// The module's lines on stdout: a request's are out just after it is answered, and the restart
// child a setter forks never writes them a second time.
TEST_F(HostTest, TheModulesLinesAreOutWithTheAnswerAndNeverRepeated)
{
    auto res = client->Get("/api/getVlan8021Q_Config");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // The host's output reaches the test separately from the HTTP answer, so it is polled for a
    // moment and not read once.
    EXPECT_TRUE(e2e::waitFor([&] { return occurrences(host.out(), "responseStr:[") == 1; }, 1s))
        << host.out();
    res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "1"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_TRUE(e2e::waitFor([&] { return occurrences(host.out(), "VLAN_TBL_NUM =") == 1; }, 1s))
        << host.out();
    // A forked child inherits the parent's unwritten stdio buffer and could write it again when it
    // exits. The counts below prove something only after the child has ended, so this wait must
    // come first.
    ASSERT_TRUE(e2e::waitFor([&] { return e2e::childrenOf(host.pid()).empty(); }, 5s));
    EXPECT_EQ(occurrences(host.out(), "VLAN_TBL_NUM ="), 1u) << host.out();
    EXPECT_EQ(occurrences(host.out(), "set apmib_enabled ok!"), 1u) << host.out();
    EXPECT_EQ(occurrences(host.out(), "responseStr:["), 1u) << host.out();
}

// The setters follow one another without waiting for a restart, so restarts are still pending or
// running while later ones are asked for.
TEST_F(HostTest, ManySettersLeaveNoZombie)
{
    constexpr int SETTERS = 25;
    for (int i = 0; i < SETTERS; ++i) {
        auto res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "1"}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    // Every restart child has ended: none may be left behind, as a zombie or otherwise.
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::childrenOf(host.pid()).empty(); }, 10s))
        << ::testing::PrintToString(e2e::childrenOf(host.pid()));
    // Restarts asked for while one runs merge into the one that follows it.
    EXPECT_GE(restartLines(), 1);
    // How many restarts merge depends on timing, so only the bounds are fixed: at least one run,
    // and no more than one for each setter.
    EXPECT_LE(restartLines(), SETTERS);
}

TEST_F(HostTest, ListsTheHooksAndServesThePage)
{
    // The text is compared whole, so the order of the hooks is part of what is checked, as well as
    // their kinds.
    EXPECT_EQ(get("/api"), "{\"hooks\":[{\"name\":\"setVlanConfig\",\"kind\":\"setter\"},"
                           "{\"name\":\"getVlanConfig\",\"kind\":\"getter\"},"
                           "{\"name\":\"setVlan8021Q_Config\",\"kind\":\"setter\"},"
                           "{\"name\":\"getVlan8021Q_Config\",\"kind\":\"getter\"},"
                           "{\"name\":\"getOtherConfig\",\"kind\":\"getter\"}]}");
    auto res = client->Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // Compared with the page on disk, so editing the page needs no change here. WEB_FOLDER must be
    // a string literal, as it is joined to the file name at compile time.
    EXPECT_EQ(res->body, e2e::readFile(WEB_FOLDER "/index.html"));
    res = client->Get("/index.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, e2e::readFile(WEB_FOLDER "/index.html"));
}

// Six clients mix three kinds of write with two kinds of read. Each write leaves one of three
// known tables, so a report outside that set means a reader saw a change half done.
TEST_F(HostTest, ConcurrentClientsNeverSeeOrLeaveAMixedTable)
{
    // Applied before the threads start, so that even the first reads find VLAN support on and a
    // known table. Without it an early getter could rightly answer with the defaults and be
    // counted as a failure.
    ASSERT_EQ(applyA(), "200 " + SETTER_REPLY);
    constexpr int CLIENTS = 6;
    constexpr int REQUESTS = 12;
    // REPORT_D belongs here because switching support on replaces the tables of forms A and B,
    // which hold three and two entries, with the default entry.
    const std::set<std::string> reports = {REPORT_A, REPORT_B, REPORT_D};
    std::atomic<int> failures{0};
    // Each thread appends to its own element, so the lists need no lock; the failure count is
    // shared and therefore atomic. The lists are read after the joins.
    std::vector<std::string> problems[CLIENTS];
    std::vector<std::thread> clients;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int c = 0; c < CLIENTS; ++c) {
        clients.emplace_back([&, c] {
            auto own = clientOf(host);
            for (int i = 0; i < REQUESTS && std::chrono::steady_clock::now() < deadline; ++i) {
                httplib::Result res(nullptr, httplib::Error::Unknown);
                // Any five requests in a row cover the five kinds, and the clients start at
                // different ones: client 1 starts at 7 % 5 = 2, client 2 at 14 % 5 = 4.
                int kind = (c * 7 + i) % 5;
                if (kind == 0)
                    res = own->Post("/api/setVlan8021Q_Config", FORM_A);
                else if (kind == 1)
                    res = own->Post("/api/setVlan8021Q_Config", FORM_B, "application/json");
                else if (kind == 2)
                    res = own->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "1"}});
                else if (kind == 3)
                    res = own->Get("/api/getVlan8021Q_Config");
                else
                    res = own->Get("/api/getVlanConfig");
                bool ok = res && res->status == 200;
                if (ok && kind == 3 && reports.count(res->body) == 0)
                    ok = false;
                // The writes in this test all switch VLAN support on or keep it on, so no order of
                // requests may show "0".
                if (ok && kind == 4)
                    ok = res->body == "{\n\t\"vlanEnabled\":\t\"1\"\n}";
                if (!ok) {
                    ++failures;
                    problems[c].push_back(res ? std::to_string(kind) + ": " + res->body
                                              : "no answer");
                }
            }
        });
    }
    for (std::thread &t : clients)
        t.join();
    EXPECT_EQ(failures.load(), 0) << ::testing::PrintToString(problems[0]) << ' '
                                  << ::testing::PrintToString(problems[1]);

    std::string final = get("/api/getVlan8021Q_Config");
    EXPECT_EQ(reports.count(final), 1u) << final;
    std::string file = e2e::readFile(store());
    bool parsed = false;
    Table table = tableOf(file, &parsed);
    ASSERT_TRUE(parsed) << file;
    EXPECT_TRUE(table == TABLE_A || table == TABLE_B || table == TABLE_D) << file;
    // The last commit took in every change: the file is what the store holds.
    EXPECT_EQ(get("/store"), file);
}

TEST_F(HostTest, TraceShowsEveryStoreCallOfARequestBeforeItsLogLine)
{
    // Restarted with --trace on the same store.
    ASSERT_EQ(host.stop(SIGTERM), 0);
    // args() appends these words when it is called, so they must be set before the start.
    extraArgs = {"--trace"};
    ASSERT_TRUE(host.start(args(), dir)) << host.err();
    client = clientOf(host);
    get("/api/getVlanConfig");
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            // The two lines are searched for as one string, so nothing may come between the store
            // call and the log line of its request.
            return host.err().find("  get MIB_VLAN_ENABLED (3413) -> 0\n"
                                   "127.0.0.1 GET /api/getVlanConfig 200\n") != std::string::npos;
        },
        2s))
        << host.err();
}

struct StopCase {
    const char *name;
    int sig;
};

TEST_F(HostTest, StopsCleanlyOnSigintAndSigterm)
{
    const StopCase cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp started the host for the first case; the stop at the end of that case leaves none
        // running, so the second case starts its own on the same files.
        if (host.pid() <= 0) {
            ASSERT_TRUE(host.start(args(), dir)) << host.err();
            client = clientOf(host);
        }
        // A restart still pending at the stop is waited for, not left behind.
        auto res = client->Post("/api/setVlanConfig?vlanEnabled=1", "", "");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->body, SETTER_REPLY);
        // Read right after the reply, while the restart is still about a second away. The marker
        // file is kept between the cases, so the count goes from 0 to 1 and then from 1 to 2.
        int before = restartLines();
        EXPECT_EQ(host.stop(c.sig), 0);
        EXPECT_NE(host.err().find("vlancfg-host: stopped\n"), std::string::npos) << host.err();
        EXPECT_EQ(restartLines(), before + 1);
    }
}

// For hosts started with injected store faults. The faults are command-line words, so the start
// has to wait until the test has named them; the inherited TearDown still stops the host.
class FaultyStoreTest : public HostTest
{
  protected:
    // Empty on purpose: the inherited SetUp would start a host without faults.
    void SetUp() override {}

    void startWith(const std::vector<std::string> &faults)
    {
        // The inherited SetUp is bypassed, so the script that args() names must be written here.
        writeRestartScript();
        for (const std::string &fault : faults) {
            extraArgs.push_back("--fail-store");
            extraArgs.push_back(fault);
        }
        ASSERT_TRUE(host.start(args(), dir)) << host.err();
        client = clientOf(host);
    }
};

TEST_F(FaultyStoreTest, SetterFailureIsA500WithTheModulesMessageAndNoCommit)
{
    startWith({"set:MIB_VLAN_OPMODE"});
    auto res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, "{\"error\":\"Set VLAN OPMODE error!\"}");
    EXPECT_FALSE(e2e::fileExists(store()));
    // That nothing happens cannot be polled for, so the test waits past the restart delay of about
    // one second before it looks for the marker.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(e2e::fileExists(dir.file("restart.marker")));
}

TEST_F(FaultyStoreTest, GetterFailureWithoutAMessageIsA500OfTheHost)
{
    // A table to read, then every read of an entry fails.
    e2e::writeFile(store(), STORE_AFTER_A);
    // The store file has to be written before this start for the host to load it.
    startWith({"get:MIB_VLAN_TBL"});
    auto res = client->Get("/api/getVlan8021Q_Config");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    // With no message from the module, the host builds one from the name of the hook.
    EXPECT_EQ(res->body, "{\"error\":\"getVlan8021Q_Config failed without a message\"}");
}

} // namespace
