// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development store as libapmib.so: the defaults, the commit and the store file, the faults
// named on the command line and the trace.
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/store/atomic_file.h"
#include "devhost/store/store_control.h"
#include "devhost/store/store_core.h"
#include "devhost/store/store_format.h"
#include "devhost/tests/host_process.h"
#include "devhost/tests/store_calls.h"
#include "platform/store.h"
#include "platform/vlan_entry.h"

namespace
{

using namespace store_calls;

// These tests run the development store against a real file: opening loads the file or the
// defaults, the module's calls change the settings in memory, and only a commit or a reset writes
// them out. Reopening the path therefore drops whatever was not committed. Faults, the trace hook
// and the settings are process-wide, so the setup clears the first two before it opens a store in
// the test's own folder. The atomic file test needs no open store and works on the file writer
// alone.
class StoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        devhost::clearStoreFaults();
        devhost::setStoreTraceHook(nullptr, nullptr);
        std::string error;
        ASSERT_TRUE(devhost::openStore(path(), &error)) << error;
    }

    // The trace test's hook points at a vector local to its body. Removing it here keeps later
    // store calls from writing to a vector that is gone.
    void TearDown() override { devhost::setStoreTraceHook(nullptr, nullptr); }

    std::string path() const { return dir.file("store.json"); }

    // GoogleTest builds a new fixture for each test, so no test finds a store file left by
    // another.
    e2e::TempDir dir;
};

TEST_F(StoreTest, MissingFileStartsFromTheDefaultsWithoutCreatingIt)
{
    EXPECT_EQ(readInt(MIB_OP_MODE), 0);
    EXPECT_EQ(readInt(MIB_VLAN_ENABLED), 0);
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 0);
    EXPECT_EQ(readInt(MIB_WLAN_BAND_SELECT), 2);
    EXPECT_EQ(readInt(MIB_HW_NAT_LAN_VID), 9);
    uint16_t vids[NAT_PORT_VID_SLOTS];
    ASSERT_NE(apmib_get(MIB_HW_NAT_PORT_VID, vids), 0);
    // Slot 0 holds 8, slots 1 to 16 hold 9 and the last seven are zero, 24 in all.
    const uint16_t expected[NAT_PORT_VID_SLOTS] = {8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                                   9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(vids, expected, sizeof vids), 0);
    // Neither opening nor reading creates the file.
    EXPECT_FALSE(e2e::fileExists(path()));
}

TEST_F(StoreTest, CommitWritesTheFileThatTheNextStartReadsBack)
{
    int mode = 1;
    ASSERT_NE(apmib_set(MIB_OP_MODE, &mode), 0);
    // A negative value shows that the sign survives the text form.
    int vid = -5;
    ASSERT_NE(apmib_set(MIB_HW_NAT_LAN_VID, &vid), 0);
    uint16_t vids[NAT_PORT_VID_SLOTS] = {};
    // The first and last slots are used, and 65535 is the largest value a slot can hold, so a lost
    // end or a narrower number would show.
    vids[0] = 65535;
    vids[23] = 7;
    ASSERT_NE(apmib_set(MIB_HW_NAT_PORT_VID, vids), 0);
    // Each field is at or near its full width. Both masks are above the signed 32-bit range, so a
    // reader that went through int would change them.
    Record odd = recordOf(0xFF, 0xFFFF, 0xFFFFFFFF, 0x80000001);
    odd[3] = 0x42; // reserved: kept as stored
    ASSERT_TRUE(append(odd));
    ASSERT_NE(apmib_update_web(4), 0);
    std::string committed = e2e::readFile(path());

    // Uncommitted changes are gone after a reopen.
    ASSERT_TRUE(append(recordOf(1, 2, 0x10, 0)));
    std::string error;
    // Opening the same path again stands for the next start of the host: it replaces what is in
    // memory by what the file holds.
    ASSERT_TRUE(devhost::openStore(path(), &error)) << error;
    EXPECT_EQ(readInt(MIB_OP_MODE), 1);
    EXPECT_EQ(readInt(MIB_HW_NAT_LAN_VID), -5);
    // One entry, not two: the append after the commit is gone.
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 1);
    uint16_t back[NAT_PORT_VID_SLOTS];
    ASSERT_NE(apmib_get(MIB_HW_NAT_PORT_VID, back), 0);
    EXPECT_EQ(memcmp(back, vids, sizeof back), 0);
    Record buffer{};
    buffer[0] = 1;
    ASSERT_NE(apmib_get(MIB_VLAN_TBL, buffer.data()), 0);
    EXPECT_EQ(buffer, odd);
    // Formatting what was read gives the same bytes as the file, so a commit without changes does
    // not alter its text.
    EXPECT_EQ(devhost::currentSettingsText(), committed);
}

// Lists a folder in whatever order readdir gives, which is enough for callers that expect a single
// name. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    // The filter drops "." and ".." but keeps longer names with a leading dot, so a hidden
    // temporary file is still seen.
    while (struct dirent *entry = dir != nullptr ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.' || strlen(entry->d_name) > 2)
            names.push_back(entry->d_name);
    if (dir != nullptr)
        closedir(dir);
    return names;
}

// A host ending with a hook left running abandons its commits: none replaces the file after that,
// and none leaves a temporary file behind.
TEST(AtomicFileTest, NoWriteReplacesTheFileOnceItsGateIsAbandoned)
{
    e2e::TempDir dir;
    const std::string path = dir.file("store.json");
    // Both writes go through this one gate: the first while it is open, the second after it was
    // abandoned.
    devhost::WriteGate gate;
    std::string error;
    ASSERT_TRUE(devhost::writeFileAtomically(path, "first\n", &error, &gate)) << error;
    devhost::abandonWrites(&gate);
    EXPECT_FALSE(devhost::writeFileAtomically(path, "second\n", &error, &gate));
    EXPECT_EQ(error, "the host is ending: " + path + " is left as it was");
    EXPECT_EQ(e2e::readFile(path), "first\n");
    // The refused write must also leave no temporary file next to the store file.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"store.json"});
}

TEST_F(StoreTest, ReadersOfTheFileSeeTheOldOrTheNewSettingsNeverATornFile)
{
    // The file has to exist before the reader starts, or its first pass would have no settings to
    // parse and could count as torn.
    ASSERT_NE(apmib_update_web(4), 0);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            // The reader parses into settings of its own and makes no store call, so the two
            // threads meet only at the file.
            StoreSettings settings;
            std::string error;
            if (!devhost::parseStoreFile(path(), e2e::readFile(path()), &settings, &error))
                ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 150; ++i) {
        // Each round starts from an empty table and adds i % 9 + 1 entries: nine for i = 8, then
        // one for i = 9. That stays well below the table limit however many rounds run.
        ASSERT_TRUE(deleteAll());
        // Tables of different lengths, so that a torn file would show.
        for (int k = 0; k <= i % 9; ++k)
            ASSERT_TRUE(append(recordOf(1, static_cast<uint16_t>(i), 0x1FFFF, 0x1FFFF)));
        ASSERT_NE(apmib_update_web(4), 0);
    }
    // The reader loops until it sees this, so it must be set before the join.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // Without a single read, a torn count of zero would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"store.json"});
}

TEST_F(StoreTest, FailedCommitLeavesTheFileAsItWas)
{
    ASSERT_NE(apmib_update_web(4), 0);
    std::string before = e2e::readFile(path());
    // An uncommitted change makes the settings differ from the file, so a commit that wrote in
    // spite of the fault would be noticed.
    ASSERT_TRUE(append(recordOf(1, 2, 0x10, 0)));
    std::string error;
    ASSERT_TRUE(devhost::addStoreFault("commit", &error)) << error;
    EXPECT_EQ(apmib_update_web(4), 0);
    EXPECT_EQ(e2e::readFile(path()), before);
    // With the fault gone, the second failure below can come only from the folder in the way.
    devhost::clearStoreFaults();
    // The store file's place taken by a folder: the temporary file cannot replace it.
    e2e::TempDir other;
    std::string blocked = other.file("store.json");
    // Opened while the path is still free, so the store starts from the defaults; the folder takes
    // the path afterwards.
    ASSERT_TRUE(devhost::openStore(blocked, &error)) << error;
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    EXPECT_EQ(apmib_update_web(4), 0);
    // The one name left is the folder itself: the failed commit has removed its temporary file.
    EXPECT_EQ(folderEntries(other.path()), std::vector<std::string>{"store.json"});
    rmdir(blocked.c_str());
}

TEST_F(StoreTest, InjectedFaultsFailEveryMatchingCall)
{
    std::string error;
    ASSERT_TRUE(devhost::addStoreFault("set:MIB_VLAN_OPMODE", &error)) << error;
    ASSERT_TRUE(devhost::addStoreFault("get:MIB_VLAN_TBL", &error)) << error;
    ASSERT_TRUE(append(recordOf(1, 2, 0x10, 0)));
    int word = 4;
    EXPECT_EQ(apmib_set(MIB_VLAN_OPMODE, &word), 0);
    EXPECT_EQ(apmib_set(MIB_VLAN_OPMODE, &word), 0);
    Record buffer{};
    buffer[0] = 1;
    EXPECT_EQ(apmib_get(MIB_VLAN_TBL, buffer.data()), 0);
    // Other calls go on as before.
    EXPECT_EQ(readInt(MIB_VLAN_OPMODE), 4);
    // The fault on reading entries does not reach the count, which is an item of its own.
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 1);
    for (const char *faultText : {"set:NOPE", "put:MIB_OP_MODE", "commit:4", ""})
        EXPECT_FALSE(devhost::addStoreFault(faultText, &error)) << faultText;
}

// The context must be the vector handed to setStoreTraceHook, since the cast cannot check it.
void keepLine(void *context, const std::string &line)
{
    static_cast<std::vector<std::string> *>(context)->push_back(line);
}

TEST_F(StoreTest, TraceDecodesEveryCall)
{
    std::vector<std::string> lines;
    // Set after the fixture has opened the store, so the first line kept is that of the first call
    // below.
    devhost::setStoreTraceHook(keepLine, &lines);
    int enabled = 1;
    apmib_set(MIB_VLAN_ENABLED, &enabled);
    readInt(MIB_VLAN_ENABLED);
    deleteAll();
    Record record = recordOf(0, 258, 0x1E, 0);
    // Byte 3 is the reserved one; the trace has to show it as well as the named fields.
    record[3] = 7;
    append(record);
    Record buffer{};
    buffer[0] = 1;
    apmib_get(MIB_VLAN_TBL, buffer.data());
    // The read before this put the forward rule into byte 0, so the index has to be written again.
    // Entry 2 does not exist and gives the failure line.
    buffer[0] = 2;
    apmib_get(MIB_VLAN_TBL, buffer.data());
    uint16_t vids[NAT_PORT_VID_SLOTS] = {8, 9};
    apmib_set(MIB_HW_NAT_PORT_VID, vids);
    int unknown = 0;
    apmib_get(4242, &unknown);
    apmib_update_web(4);
    // One line for each of the nine calls, failed ones included, in the order they were made.
    const std::vector<std::string> expected = {
        "set MIB_VLAN_ENABLED (3413) 1 -> ok",
        "get MIB_VLAN_ENABLED (3413) -> 1",
        "set MIB_VLAN_TBL_DELALL (265562) -> ok",
        "set MIB_VLAN_TBL_ADD (68952) {forwardRule 0, vid 258, membermask 0x1e, taggedmask 0x0, "
        "reserved 7} -> ok, entry 1",
        "get MIB_VLAN_TBL (36183) entry 1 -> {forwardRule 0, vid 258, membermask 0x1e, taggedmask "
        "0x0, reserved 7}",
        "get MIB_VLAN_TBL (36183) entry 2 -> fail: no entry 2, the table holds 1",
        "set MIB_HW_NAT_PORT_VID (3411) [8 9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0] -> ok",
        "get item 4242 -> fail: unknown item",
        "commit 4 -> ok, " + path(),
    };
    EXPECT_EQ(lines, expected);
}

// One edit that spoils a good store file, and the complaint it must cause.
struct BadFileCase {
    const char *name;
    std::string from; // replaced in the default store file by to
    std::string to;
    // What follows the path and a colon in the error. Only the start is compared, so a case may
    // leave the end open, as "not valid JSON (line " does.
    std::string message;
};

TEST_F(StoreTest, BadFileIsRefusedWithFileItemAndProblemAndLeftAlone)
{
    const std::string good = devhost::formatStoreFile(STORE_FACTORY_SETTINGS);
    const std::string table = "\"value\":[]";
    const std::string record = "{\"forwardRule\":1,\"vid\":2,\"membermask\":16,\"taggedmask\":0}";
    std::string entries;
    // The loop runs one past the limit and so builds 33 records, with a comma before each but the
    // first.
    for (int i = 0; i <= STORE_TABLE_LIMIT; ++i)
        entries += (i == 0 ? "" : ",") + record;
    // Each case starts again from the good text. The "no object" case names the whole text as the
    // part to replace. The NUL case gives its length of 5, as a string built from the literal
    // alone would end at the NUL. The last case adds 1048576 spaces, which together with the
    // settings is over the limit.
    const BadFileCase cases[] = {
        {"not JSON", "\"items\": [", "\"items\": [[", "not valid JSON (line "},
        {"trailing text", "\n}\n", "\n}\nx", "not valid JSON (line 14, column 1)"},
        {"no object", good, "[]", "not a store file: the top level is no JSON object"},
        {"another format", "vlancfg-devhost-store", "other",
         "not a store file: \"format\" must be \"vlancfg-devhost-store\""},
        {"another version", "\"version\": 1", "\"version\": 2", "\"version\" must be 1"},
        {"unknown member", "\"version\": 1", "\"version\": 1, \"x\": 0", "unknown member \"x\""},
        {"missing item", "    {\"id\":3413,\"name\":\"MIB_VLAN_ENABLED\",\"value\":0},\n", "",
         "MIB_VLAN_ENABLED (3413): missing"},
        {"unknown item", "{\"id\":3413,", "{\"id\":4242,", "item 4242: no such item in this store"},
        {"count item", "{\"id\":3413,\"name\":\"MIB_VLAN_ENABLED\"",
         "{\"id\":3414,\"name\":\"MIB_VLAN_TBL_NUM\"", "item 3414: no such item in this store"},
        {"wrong name", "\"name\":\"MIB_OP_MODE\"", "\"name\":\"OP_MODE\"",
         "MIB_OP_MODE (192): \"name\" must be \"MIB_OP_MODE\""},
        {"given twice", "{\"id\":3413,\"name\":\"MIB_VLAN_ENABLED\",\"value\":0}",
         "{\"id\":3413,\"name\":\"MIB_VLAN_ENABLED\",\"value\":0},"
         "{\"id\":3413,\"name\":\"MIB_VLAN_ENABLED\",\"value\":1}",
         "MIB_VLAN_ENABLED (3413): given twice"},
        {"text for a number", "\"MIB_OP_MODE\",\"value\":0", "\"MIB_OP_MODE\",\"value\":\"0\"",
         "MIB_OP_MODE (192): \"0\" is not an integer from -2147483648 to 2147483647"},
        {"fraction", "\"MIB_OP_MODE\",\"value\":0", "\"MIB_OP_MODE\",\"value\":0.5",
         "MIB_OP_MODE (192): 0.5 is not an integer"},
        {"too large", "\"MIB_OP_MODE\",\"value\":0", "\"MIB_OP_MODE\",\"value\":2147483648",
         "MIB_OP_MODE (192): 2147483648 is not an integer"},
        {"short NAT list", "[8,9,", "[9,", "MIB_HW_NAT_PORT_VID (3411): not a list of 24 VLAN ids"},
        {"NAT id too large", "[8,9,", "[8,65536,",
         "MIB_HW_NAT_PORT_VID (3411): slot 1: 65536 is not an integer from 0 to 65535"},
        {"table no list", table, "\"value\":{}", "MIB_VLAN_TBL (36183): not a list of records"},
        {"vid too large", table,
         "\"value\":[" + record +
             ",{\"forwardRule\":1,\"vid\":65536,"
             "\"membermask\":16,\"taggedmask\":0}]",
         "MIB_VLAN_TBL (36183): entry 2: vid 65536 is not an integer from 0 to 65535"},
        {"negative mask", table,
         "\"value\":[{\"forwardRule\":1,\"vid\":2,\"membermask\":-1,\"taggedmask\":0}]",
         "MIB_VLAN_TBL (36183): entry 1: membermask -1 is not an integer from 0 to 4294967295"},
        {"missing field", table, "\"value\":[{\"forwardRule\":1,\"vid\":2,\"taggedmask\":0}]",
         "MIB_VLAN_TBL (36183): entry 1: membermask is missing"},
        {"unknown field", table,
         "\"value\":[{\"forwardRule\":1,\"vid\":2,\"membermask\":16,\"taggedmask\":0,\"x\":1}]",
         "MIB_VLAN_TBL (36183): entry 1: unknown field \"x\""},
        {"too many entries", table, "\"value\":[" + entries + "]",
         "MIB_VLAN_TBL (36183): 33 entries, more than 32"},
        // What cJSON would leave unread: the rest after a NUL byte, all but one of a doubled name.
        {"a NUL byte", "\n}\n", std::string("\n}\n\0x", 5), "a NUL byte at line 14, column 1"},
        {"member twice", "\"version\": 1", "\"version\": 1, \"version\": 1",
         "\"version\" given twice"},
        {"item member twice", "\"MIB_OP_MODE\",\"value\":0",
         "\"MIB_OP_MODE\",\"value\":0,\"value\":1", "MIB_OP_MODE (192): \"value\" given twice"},
        {"record field twice", table,
         "\"value\":[{\"forwardRule\":1,\"vid\":2,\"vid\":3,\"membermask\":16,\"taggedmask\":0}]",
         "MIB_VLAN_TBL (36183): entry 1: \"vid\" given twice"},
        {"over 1 MiB", "\n}\n", "\n}\n" + std::string(1 << 20, ' '),
         "larger than 1048576 bytes, not a store file"},
    };
    for (const BadFileCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        size_t at = text.find(c.from);
        // Stops a case whose text no longer occurs in the default file, which would otherwise
        // spoil nothing.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        e2e::writeFile(path(), text);
        // 3 is neither the default nor a value any of the files gives this item, so reading it
        // back later proves that the refused file changed nothing in memory.
        int enabled = 3;
        ASSERT_NE(apmib_set(MIB_VLAN_ENABLED, &enabled), 0);
        std::string error;
        EXPECT_FALSE(devhost::openStore(path(), &error));
        // The 2 counts the colon and the space between the path and the message.
        EXPECT_EQ(error.compare(0, path().size() + 2 + c.message.size(), path() + ": " + c.message),
                  0)
            << error;
        // A refused file is not repaired or replaced, so its content stays there to be corrected
        // by hand.
        EXPECT_EQ(e2e::readFile(path()), text);
        // The store keeps what it held.
        EXPECT_EQ(readInt(MIB_VLAN_ENABLED), 3);
    }
}

TEST_F(StoreTest, ResetReplacesTheFileByTheDefaults)
{
    // This is no JSON, so opening it would be refused; a reset has to succeed without needing the
    // old content.
    e2e::writeFile(path(), "garbage");
    std::string error;
    ASSERT_TRUE(devhost::resetStore(path(), &error)) << error;
    // The defaults are in the file at once, with no commit in between.
    EXPECT_EQ(e2e::readFile(path()), devhost::formatStoreFile(STORE_FACTORY_SETTINGS));
    EXPECT_EQ(readInt(MIB_VLAN_TBL_NUM), 0);
}

} // namespace
