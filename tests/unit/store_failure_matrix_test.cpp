// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Every store call of every handler path made to fail alone. The calls come from a real run of the
// path, so a call a handler gains is failed here too; what each failure must give comes from one
// table of promises, and a call the table does not name is one the handler does not test.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/apply_support.h"

namespace
{

using apply::record;
using doubles::Record;
using Events = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

enum Promise {
    TESTED,       // the handler gives up: its message (if any), -1, and nothing after it
    DEFAULT_READ, // the request goes on as if the store had answered with value
};

struct FailurePromise {
    HookHandler handler;
    const char *op;
    int occurrence; // which call of op within the request, from 1; 0 for every one
    Promise promise;
    const char *message; // TESTED: the text handed to ERR_MSG; null for none
    int value;           // DEFAULT_READ: what the failed read counts as
};

const FailurePromise PROMISES[] = {
    {setVlan8021Q_Config, "set:MIB_HW_NAT_LAN_VID", 0, TESTED, "Set hw nat lan vid error!", 0},
    {setVlan8021Q_Config, "set:MIB_VLAN_OPMODE", 0, TESTED, "Set VLAN OPMODE error!", 0},
    // The handler's own mode, then the WAN port rule's and the refresh's: unreadable is mode 0.
    {setVlan8021Q_Config, "get:MIB_OP_MODE", 0, DEFAULT_READ, nullptr, 0},
    {setVlan8021Q_Config, "get:MIB_VLAN_TBL_NUM", 0, DEFAULT_READ, nullptr, 0},

    {setVlanConfig, "get:MIB_OP_MODE", 1, TESTED, "Get operation mode error!", 0},
    {setVlanConfig, "get:MIB_VLAN_ENABLED", 1, TESTED, "Get VLAN enable error!", 0},
    {setVlanConfig, "set:MIB_VLAN_ENABLED", 1, TESTED, "Set VLAN enable error!", 0},
    {setVlanConfig, "get:MIB_VLAN_TBL_NUM", 1, TESTED, "Get VLAN table entry number error!", 0},
    {setVlanConfig, "set:MIB_VLAN_TBL_DELALL", 1, TESTED, "Delete all table error!", 0},
    {setVlanConfig, "set:MIB_VLAN_TBL_ADD", 1, TESTED, "Add VLAN table entry error!", 0},
    {setVlanConfig, "set:MIB_VLAN_OPMODE", 1, TESTED, "Set VLAN OPMODE error!", 0},
    // The refresh's reads.
    {setVlanConfig, "get:MIB_OP_MODE", 2, DEFAULT_READ, nullptr, 0},
    {setVlanConfig, "get:MIB_OP_MODE", 3, DEFAULT_READ, nullptr, 0},
    {setVlanConfig, "get:MIB_VLAN_TBL_NUM", 2, DEFAULT_READ, nullptr, 0},

    {getVlan8021Q_Config, "get:MIB_VLAN_TBL", 0, TESTED, nullptr, 0},
    {getVlan8021Q_Config, "get:MIB_OP_MODE", 1, DEFAULT_READ, nullptr, -1},
    {getVlan8021Q_Config, "get:MIB_OP_MODE", 2, DEFAULT_READ, nullptr, 0}, // the WAN port rule
    {getVlan8021Q_Config, "get:MIB_VLAN_ENABLED", 1, DEFAULT_READ, nullptr, 0},
    {getVlan8021Q_Config, "get:MIB_VLAN_TBL_NUM", 1, DEFAULT_READ, nullptr, 0},

    {getVlanConfig, "get:MIB_VLAN_ENABLED", 1, DEFAULT_READ, nullptr, 0},
    {getOtherConfig, "get:MIB_WLAN_BAND_SELECT", 1, DEFAULT_READ, nullptr, 0},
};

bool isSetter(HookHandler handler)
{
    return handler == setVlanConfig || handler == setVlan8021Q_Config;
}

// One way through a handler: the store and the request that take it.
struct Path {
    const char *name;
    HookHandler handler;
    int opMode;
    Fields fields;
    std::vector<Record> table;
    std::optional<int> countOverride = std::nullopt;
};

const std::vector<Record> THREE_ENTRIES = {record(FORWARD_RULE_NAT, 10, 0x3, 0),
                                           record(FORWARD_RULE_BRIDGE, 100, 0xd, 0xd),
                                           record(FORWARD_RULE_BRIDGE, 30, 0x11, 0)};
const std::vector<Record> ONE_ENTRY = {record(FORWARD_RULE_NAT, 77, 0x3, 0x2)};

// Slots 1 and 2 NAT, 3 and 4 tagged bridge on 100, 5 untagged bridge on 30.
const Fields FULL_FORM = {
    {"vlanEnabled", "1"}, {"Enable_1", "1"},       {"vlan_forward_1", "1"}, {"vlan_tag_1", "0"},
    {"vlan_id_1", "10"},  {"Enable_2", "1"},       {"vlan_forward_2", "1"}, {"vlan_id_2", "20"},
    {"Enable_3", "1"},    {"vlan_forward_3", "2"}, {"vlan_tag_3", "1"},     {"vlan_id_3", "100"},
    {"Enable_4", "1"},    {"vlan_forward_4", "2"}, {"vlan_tag_4", "1"},     {"vlan_id_4", "100"},
    {"Enable_5", "1"},    {"vlan_forward_5", "2"}, {"vlan_tag_5", "0"},     {"vlan_id_5", "30"},
};
const Fields BRIDGES_ONLY = {
    {"vlanEnabled", "1"}, {"Enable_3", "1"}, {"vlan_forward_3", "2"}, {"vlan_tag_3", "1"},
    {"vlan_id_3", "100"}, {"Enable_4", "1"}, {"vlan_forward_4", "2"}, {"vlan_id_4", "30"},
};

const Path PATHS[] = {
    {"getVlanConfig", getVlanConfig, 0, {}, {}},
    {"getOtherConfig", getOtherConfig, 0, {}, {}},

    {"report mode 0: NAT and bridge entries, WAN stop", getVlan8021Q_Config, 0, {}, THREE_ENTRIES},
    {"report mode 1: every entry Bridge", getVlan8021Q_Config, 1, {}, THREE_ENTRIES},
    {"report mode 2: empty forward texts", getVlan8021Q_Config, 2, {}, THREE_ENTRIES},
    {"report of an empty table", getVlan8021Q_Config, 0, {}, {}},
    {"report of a negative count", getVlan8021Q_Config, 0, {}, THREE_ENTRIES, -2},

    {"switch on over three entries: the default entry",
     setVlanConfig,
     0,
     {{"vlanEnabled", "1"}},
     THREE_ENTRIES},
    {"switch on over a single entry", setVlanConfig, 0, {{"vlanEnabled", "1"}}, ONE_ENTRY},
    {"switch on over an empty table", setVlanConfig, 0, {{"vlanEnabled", "2"}}, {}},
    {"switch off in mode 0", setVlanConfig, 0, {{"vlanEnabled", "0"}}, THREE_ENTRIES},
    {"switch field absent in mode 0", setVlanConfig, 0, {}, THREE_ENTRIES},
    {"switch forced off in mode 1", setVlanConfig, 1, {{"vlanEnabled", "1"}}, THREE_ENTRIES},

    {"802.1Q mode 0: NAT, tagged and untagged slots", setVlan8021Q_Config, 0, FULL_FORM,
     THREE_ENTRIES},
    {"802.1Q mode 2: NAT without the preset", setVlan8021Q_Config, 2, FULL_FORM, THREE_ENTRIES},
    {"802.1Q mode 1: NAT on vid 0", setVlan8021Q_Config, 1, FULL_FORM, THREE_ENTRIES},
    {"802.1Q mode 0: bridges only", setVlan8021Q_Config, 0, BRIDGES_ONLY, THREE_ENTRIES},
    {"802.1Q mode 0: no slot on", setVlan8021Q_Config, 0, {{"vlanEnabled", "1"}}, THREE_ENTRIES},
    {"802.1Q switch only",
     setVlan8021Q_Config,
     0,
     {{"addEffect", "1"}, {"vlanEnabled", "1"}},
     THREE_ENTRIES},
};

void PrintTo(const Path &path, std::ostream *out)
{
    *out << path.name;
}

bool isStoreEvent(const std::string &event)
{
    return event.compare(0, 4, "get ") == 0 || event.compare(0, 4, "set ") == 0 ||
           event.compare(0, 6, "commit") == 0;
}

// The call as a failing call is named: "get MIB_VLAN_TBL (36183) entry 3 -> {...}" ->
// "get:MIB_VLAN_TBL", "set MIB_VLAN_ENABLED (3413) 1 -> ok" -> "set:MIB_VLAN_ENABLED",
// "commit 4 -> ok" -> "commit".
std::string opOf(const std::string &event)
{
    if (event.compare(0, 6, "commit") == 0)
        return "commit";
    size_t end = event.find(' ', 4);
    return event.substr(0, 3) + ":" + event.substr(4, end - 4);
}

// Positions of the store calls in a run's events: call n (from 1) is at calls[n - 1].
std::vector<size_t> storeCalls(const Events &events)
{
    std::vector<size_t> calls;
    for (size_t i = 0; i < events.size(); ++i)
        if (isStoreEvent(events[i]))
            calls.push_back(i);
    return calls;
}

size_t countOf(const Events &events, const std::string &event)
{
    return static_cast<size_t>(std::count(events.begin(), events.end(), event));
}

struct Outcome {
    int result = 0;
    Events events;
    std::vector<std::string> getReplies;
    std::vector<std::string> setReplies;
    std::vector<std::string> messages;
    std::string printed;
    std::vector<StoreCall> calls;
};

// failingCall: the one store call to fail (0: none); given: a read that answers {call, value}.
Outcome runPath(const Path &path, int failingCall, std::optional<std::pair<int, int>> given = {})
{
    doubles::resetAll();
    doubles::os().processScripted = true;
    doubles::os().wirelessScripted = true;
    doubles::os().interfaces["wlan0"] = {};
    storeSetInt(MIB_OP_MODE, path.opMode);
    storeSetInt(MIB_VLAN_ENABLED, 5);
    storeSetInt(MIB_WLAN_BAND_SELECT, 2);
    doubles::setTable(path.table);
    doubles::overrideCount(path.countOverride);
    if (failingCall != 0)
        doubles::failStoreCall(failingCall);
    if (given)
        doubles::giveValue(given->first, given->second);
    Outcome run;
    run.printed =
        apply::printedBy([&] { run.result = doubles::serveRequest(path.handler, path.fields); });
    run.events = doubles::events();
    run.calls = doubles::storeCalls();
    run.getReplies = doubles::host().getReplies;
    run.setReplies = doubles::host().setReplies;
    run.messages = doubles::host().messages;
    return run;
}

const FailurePromise *promiseFor(HookHandler handler, const std::string &op, int occurrence)
{
    for (const FailurePromise &promise : PROMISES)
        if (promise.handler == handler && op == promise.op &&
            (promise.occurrence == 0 || promise.occurrence == occurrence))
            return &promise;
    return nullptr;
}

// Whatever fails, the records the module appends keep the reserved byte 0 and masks within the
// 17 port positions, and the NAT list keeps slots 17 to 23 at 0.
void expectOnlyWellFormedWrites(const std::vector<StoreCall> &calls)
{
    for (const StoreCall &call : calls) {
        if (call.operation != STORE_SET)
            continue;
        const std::string event = doubles::storeEventText(call);
        if (call.id == MIB_VLAN_TBL_ADD) {
            VlanEntry entry = decodeVlanEntry(call.request);
            EXPECT_EQ(entry.reserved, 0) << event;
            EXPECT_LE(entry.forwardRule, FORWARD_RULE_BRIDGE) << event;
            EXPECT_EQ(entry.membermask & ~0x1ffffu, 0u) << event;
            EXPECT_EQ(entry.taggedmask & ~0x1ffffu, 0u) << event;
        } else if (call.id == MIB_HW_NAT_PORT_VID) {
            uint16_t vids[NAT_PORT_VID_SLOTS];
            memcpy(vids, call.request, NAT_PORT_VID_SIZE);
            for (int slot = 17; slot < NAT_PORT_VID_SLOTS; ++slot)
                EXPECT_EQ(vids[slot], 0u) << "slot " << slot << " of " << event;
        }
    }
}

// A store call's line as the log shows it when the call is made to fail: what it asked, then the
// injected fault (a table read made to fail shows no entry).
std::string failedLine(const std::string &event)
{
    std::string asked = event.substr(0, event.find(" -> "));
    const std::string tableRead = "get MIB_VLAN_TBL (36183)";
    if (asked.compare(0, tableRead.size(), tableRead) == 0)
        asked = tableRead;
    return asked + " -> fail: injected fault";
}

// The reference run's events with call n marked failed, as the failing run logs it.
Events markedFailed(Events events, size_t position)
{
    events[position] = failedLine(events[position]);
    return events;
}

class StoreFailureMatrixTest : public ::testing::TestWithParam<Path>
{
};

TEST_P(StoreFailureMatrixTest, EveryCallFailingAlone)
{
    const Path &path = GetParam();
    const Outcome real = runPath(path, 0);
    ASSERT_EQ(real.result, 0) << "the path must succeed when nothing fails";
    ASSERT_EQ(real.messages, std::vector<std::string>{});
    const std::vector<size_t> calls = storeCalls(real.events);
    ASSERT_FALSE(calls.empty());
    RecordProperty("failure_points", static_cast<int>(calls.size()));
    expectOnlyWellFormedWrites(real.calls);

    std::map<std::string, int> seen;
    int tested = 0;
    int defaults = 0;
    for (size_t n = 1; n <= calls.size(); ++n) {
        const std::string &realEvent = real.events[calls[n - 1]];
        const std::string op = opOf(realEvent);
        const int occurrence = ++seen[op];
        SCOPED_TRACE(testing::Message() << "call " << n << " failing: " << realEvent << " (" << op
                                        << " #" << occurrence << ")");

        const Outcome failed = runPath(path, static_cast<int>(n));
        // The failure fired, at the same call, after the same conversation.
        const std::vector<size_t> failedCalls = storeCalls(failed.events);
        ASSERT_GE(failedCalls.size(), n);
        const size_t at = failedCalls[n - 1];
        ASSERT_EQ(failed.events[at], failedLine(realEvent));
        ASSERT_EQ(Events(failed.events.begin(), failed.events.begin() + at),
                  Events(real.events.begin(), real.events.begin() + calls[n - 1]));
        expectOnlyWellFormedWrites(failed.calls);

        const FailurePromise *promise = promiseFor(path.handler, op, occurrence);
        if (promise != nullptr && promise->promise == TESTED) {
            ++tested;
            const Events after(failed.events.begin() + at + 1, failed.events.end());
            const Events expected = promise->message != nullptr
                                        ? Events{std::string("ERR_MSG ") + promise->message}
                                        : Events{};
            EXPECT_EQ(failed.result, -1);
            EXPECT_EQ(after, expected) << "nothing may follow: no commit, no child, no reply";
        } else if (promise != nullptr) {
            ++defaults;
            const Outcome reference =
                runPath(path, 0, std::make_pair(static_cast<int>(n), promise->value));
            EXPECT_EQ(failed.result, reference.result);
            EXPECT_EQ(failed.events, markedFailed(reference.events, calls[n - 1]));
            EXPECT_EQ(failed.getReplies, reference.getReplies);
            EXPECT_EQ(failed.setReplies, reference.setReplies);
            EXPECT_EQ(failed.printed, reference.printed);
        } else {
            // Not tested: the path goes on to its one reply.
            EXPECT_EQ(failed.result, 0);
            EXPECT_EQ(failed.messages, std::vector<std::string>{});
            if (isSetter(path.handler)) {
                EXPECT_EQ(failed.setReplies, std::vector<std::string>{"30 reserv"});
                EXPECT_EQ(failed.events.back(), "websSetCfgResponse 30 reserv");
                EXPECT_EQ(countOf(failed.events, "fork"), 1u);
                EXPECT_EQ(countOf(failed.events, "commit 4 -> ok") +
                              countOf(failed.events, "commit 4 -> fail: injected fault"),
                          1u);
            } else {
                EXPECT_EQ(failed.getReplies.size(), 1u);
                EXPECT_EQ(failed.events.back(), "websGetCfgResponse");
            }
        }
    }
    RecordProperty("tested_points", tested);
    RecordProperty("default_read_points", defaults);
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreFailureMatrixTest, ::testing::ValuesIn(PATHS),
                         [](const testing::TestParamInfo<Path> &info) {
                             return apply::testName(info.param.name);
                         });

// A promise no path reaches would hold without ever being checked.
TEST(StoreFailureMatrixPromisesTest, EveryPromiseIsReachedByAPath)
{
    std::set<const FailurePromise *> reached;
    for (const Path &path : PATHS) {
        const Outcome real = runPath(path, 0);
        std::map<std::string, int> seen;
        for (size_t position : storeCalls(real.events)) {
            const std::string op = opOf(real.events[position]);
            if (const FailurePromise *promise = promiseFor(path.handler, op, ++seen[op]))
                reached.insert(promise);
        }
    }
    for (const FailurePromise &promise : PROMISES)
        EXPECT_EQ(reached.count(&promise), 1u)
            << promise.op << " #" << promise.occurrence << " is failed on no path";
}

} // namespace
