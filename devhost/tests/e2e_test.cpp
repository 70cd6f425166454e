// End to end: the real vlancfg-host with the real module, driven over HTTP (and on its command
// line) as a firmware engineer or the management page would.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/tests/host_process.h"

namespace
{

using e2e::HostProcess;
using e2e::TempDir;
using namespace std::chrono_literals;

// forwardRule, vid, membermask, taggedmask
using Record = std::array<long, 4>;
using Table = std::vector<Record>;

// One enabled slot as the report shows it: forward is the report's own word, "NAT" or "Bridge",
// not the 1 or 2 that the forms send.
struct Piece {
    int slot;
    int vid;
    const char *forward;
    int tag;
};

// The 802.1Q report of a table, in operation mode 0: the pieces in slot order, a disabled piece
// for every other slot but the WAN slot when a bridge entry ends it (silentWan).
std::string report(int enabled, const std::vector<Piece> &pieces, bool silentWan)
{
    // Numbers are written as JSON strings throughout, as the module does, because the tests
    // compare the whole text and not parsed values.
    std::string text = "[{\"vlanEnabled\":\"" + std::to_string(enabled) +
                       "\",\"opMode\":\"0\",\"portNum\":\"17\",\"wanPortId\":\"1\","
                       "\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\","
                       "\"default_nat_wan_vid\":\"8\"}\n";
    // The 17 slots match the portNum in the header above.
    for (int slot = 1; slot <= 17; ++slot) {
        bool found = false;
        for (const Piece &piece : pieces) {
            if (piece.slot != slot)
                continue;
            std::string n = std::to_string(slot);
            // For {3, 100, "Bridge", 1} this adds
            // ,{"vlan_id_3":"100","vlan_forward_3":"Bridge","vlan_tag_3":"1","Enable_3":"1"} and a
            // line break. The leading comma is right for the first slot too, since the header
            // object comes before it.
            text += ",{\"vlan_id_" + n + "\":\"" + std::to_string(piece.vid) +
                    "\",\"vlan_forward_" + n + "\":\"" + piece.forward + "\",\"vlan_tag_" + n +
                    "\":\"" + std::to_string(piece.tag) + "\",\"Enable_" + n + "\":\"1\"}\n";
            found = true;
        }
        // With silentWan a slot 1 that has no piece is left out altogether instead of being shown
        // as disabled. REPORT_B therefore goes from the header straight to slot 2.
        if (!found && !(slot == 1 && silentWan))
            text += ",{\"Enable_" + std::to_string(slot) + "\":\"0\"}\n";
    }
    return text + "]";
}

// An empty table gives the header alone. This is not the same as report(0, {}, false), which would
// add 17 disabled slots, so the text is spelled out here.
const std::string EMPTY_REPORT =
    "[{\"vlanEnabled\":\"0\",\"opMode\":\"0\",\"portNum\":\"17\",\"wanPortId\":\"1\","
    "\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\",\"default_nat_wan_vid\":\"8\"}\n]";

// Form A: slots 1 and 2 NAT (VLAN id 9 from the WAN slot), slots 3 and 4 tagged bridge 100,
// slot 5 untagged bridge 30. Sent form-encoded.
const httplib::Params FORM_A = {
    {"addEffect", "0"},  {"vlanEnabled", "1"}, {"Enable_1", "1"}, {"vlan_forward_1", "1"},
    {"vlan_tag_1", "0"}, {"vlan_id_1", "9"},   {"Enable_2", "1"}, {"vlan_forward_2", "1"},
    {"vlan_tag_2", "0"}, {"vlan_id_2", "9"},   {"Enable_3", "1"}, {"vlan_forward_3", "2"},
    {"vlan_tag_3", "1"}, {"vlan_id_3", "100"}, {"Enable_4", "1"}, {"vlan_forward_4", "2"},
    {"vlan_tag_4", "1"}, {"vlan_id_4", "100"}, {"Enable_5", "1"}, {"vlan_forward_5", "2"},
    {"vlan_tag_5", "0"}, {"vlan_id_5", "30"},
};
// The bridge entries carry the WAN port (bit 0) too.
const Table TABLE_A = {{0, 9, 0x3, 0}, {1, 100, 0xD, 0xD}, {1, 30, 0x11, 0}};
// Slot n is bit n-1 in the masks of TABLE_A: slots 3 and 4 give 0xC, and the WAN bit makes it 0xD;
// slot 5 gives 0x10, and with the WAN bit 0x11. Slot 1 is in all three entries but is reported
// once, with the NAT entry's vid 9, so silentWan is false.
const std::string REPORT_A = report(1,
                                    {{1, 9, "NAT", 0},
                                     {2, 9, "NAT", 0},
                                     {3, 100, "Bridge", 1},
                                     {4, 100, "Bridge", 1},
                                     {5, 30, "Bridge", 0}},
                                    false);

// Form B: slots 6 to 8 tagged bridge 200, slot 9 tagged bridge 300. Sent as a JSON object, with
// numbers where a page might send them.
const std::string FORM_B =
    "{\"vlanEnabled\":1,\"Enable_6\":1,\"vlan_forward_6\":2,\"vlan_tag_6\":1,\"vlan_id_6\":200,"
    "\"Enable_7\":\"1\",\"vlan_forward_7\":\"2\",\"vlan_tag_7\":\"1\",\"vlan_id_7\":\"200\","
    "\"Enable_8\":1,\"vlan_forward_8\":2,\"vlan_tag_8\":1,\"vlan_id_8\":200,"
    "\"Enable_9\":1,\"vlan_forward_9\":2,\"vlan_tag_9\":1,\"vlan_id_9\":300}";
// Slots 6 to 8 are bits 5 to 7, 0xE0, and the WAN bit makes that 0xE1; slot 9 is bit 8, so 0x101.
// Both entries are tagged, and their tagged masks equal the member masks, WAN bit included.
const Table TABLE_B = {{1, 200, 0xE1, 0xE1}, {1, 300, 0x101, 0x101}};
// No NAT entry covers slot 1 here, so the report leaves it out. Values that form B sent as JSON
// numbers come back as strings like the others.
const std::string REPORT_B = report(
    1, {{6, 200, "Bridge", 1}, {7, 200, "Bridge", 1}, {8, 200, "Bridge", 1}, {9, 300, "Bridge", 1}},
    true);

// Switching VLAN support on seeds the default entry unless the table holds exactly one.
const Table TABLE_D = {{1, 2, 0x10, 0}};
// The default entry has the mask 0x10, which is slot 5 without the WAN bit. Slot 1 is still left
// out of the report, as it is with table B.
const std::string REPORT_D = report(1, {{5, 2, "Bridge", 0}}, true);

// Both setters answer with this same text, over HTTP and from the call command, so one constant
// serves the tests of either.
const std::string SETTER_REPLY =
    "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30}";

// The exact bytes of the store file after form A, so indentation, item order and the last line
// break count as well. Masks are decimal here: 13 is 0xD and 17 is 0x11. In MIB_HW_NAT_PORT_VID
// the first 17 numbers follow the slots, with 100 for slots 3 and 4, 30 for slot 5 and 9 for the
// slots the form leaves out, and seven zeros fill the rest. Tests also feed this text to the host
// as a ready store, or spoil one value in it.
const std::string STORE_AFTER_A = R"({
  "format": "vlancfg-devhost-store",
  "version": 1,
  "items": [
    {"id":192,"name":"MIB_OP_MODE","value":0},
    {"id":1303,"name":"MIB_WLAN_BAND_SELECT","value":2},
    {"id":3410,"name":"MIB_HW_NAT_LAN_VID","value":9},
    {"id":3411,"name":"MIB_HW_NAT_PORT_VID","value":[30,9,100,100,30,9,9,9,9,9,9,9,9,9,9,9,9,0,0,0,0,0,0,0]},
    {"id":3412,"name":"MIB_VLAN_OPMODE","value":4},
    {"id":3413,"name":"MIB_VLAN_ENABLED","value":1},
    {"id":36183,"name":"MIB_VLAN_TBL","value":[
      {"forwardRule":0,"vid":9,"membermask":3,"taggedmask":0},
      {"forwardRule":1,"vid":100,"membermask":13,"taggedmask":13},
      {"forwardRule":1,"vid":30,"membermask":17,"taggedmask":0}
    ]}
  ]
}
)";

// The VLAN table of a store file's text; "unparsable" stands in when the text is no store file.
Table tableOf(const std::string &text, bool *parsed)
{
    // The caller learns from parsed whether the table's item was found. With text that is not
    // JSON, cJSON_Parse returns null, the lookups on null give null and the loop does not run, so
    // the result is an empty table with parsed false. An item with an empty list gives an empty
    // table too, but parsed true.
    Table table;
    *parsed = false;
    cJSON *root = cJSON_Parse(text.c_str());
    const cJSON *items = cJSON_GetObjectItemCaseSensitive(root, "items");
    const cJSON *item = nullptr;
    cJSON_ArrayForEach(item, items)
    {
        // Items are matched by id, not by name or position, so their order in the file does not
        // matter here.
        const cJSON *id = cJSON_GetObjectItemCaseSensitive(item, "id");
        if (!cJSON_IsNumber(id) || id->valueint != 36183)
            continue;
        const cJSON *record = nullptr;
        cJSON_ArrayForEach(record, cJSON_GetObjectItemCaseSensitive(item, "value"))
        {
            Record fields;
            // The order of the keys is the order of the fields in Record. The comparisons with
            // TABLE_A, TABLE_B and TABLE_D depend on it.
            const char *keys[] = {"forwardRule", "vid", "membermask", "taggedmask"};
            for (int i = 0; i < 4; ++i)
                fields[i] = static_cast<long>(
                    cJSON_GetObjectItemCaseSensitive(record, keys[i])->valuedouble);
            table.push_back(fields);
        }
        *parsed = true;
    }
    // The records were copied into plain numbers above, so nothing in the returned table points
    // into the tree freed here.
    cJSON_Delete(root);
    return table;
}

std::unique_ptr<httplib::Client> clientOf(const HostProcess &host)
{
    // The port is read once, here, so a client belongs to one run of the host. Tests that stop and
    // start the host must ask for a new client afterwards.
    auto client = std::make_unique<httplib::Client>("127.0.0.1", host.port());
    // Both limits are in seconds. They turn a host that hangs into a failed request instead of a
    // test that does not end.
    client->set_connection_timeout(2);
    client->set_read_timeout(10);
    return client;
}

// Gives each test a running host on a temporary directory of its own, with a restart command that
// leaves a trace. SetUp starts the host and connects the client. A test may stop the host and
// start it again with args(), which names the same store file, and TearDown stops whatever still
// runs.
class HostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        writeRestartScript();
        ASSERT_TRUE(host.start(args(), dir)) << host.err();
        // This has to follow the start, because the client takes its port from the running host.
        client = clientOf(host);
    }

    void TearDown() override
    {
        // A test may have stopped the host itself, and then there is nothing left to stop.
        // Otherwise the exit status is checked here, so a host that ends badly fails the test even
        // when its answers were right.
        if (host.pid() > 0) {
            EXPECT_EQ(host.stop(SIGTERM), 0) << host.err();
        }
    }

    // The restart command: appends its arguments to restart.marker.
    void writeRestartScript()
    {
        // The marker is placed by the script's own path, so it lands beside the script whatever
        // directory the host runs it in. A run appends one line, which lets restartLines count the
        // runs.
        e2e::writeFile(dir.file("restart.sh"),
                       "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/restart.marker\"\n", 0755);
    }

    std::vector<std::string> args() const
    {
        // The list is built anew at each call, so a test can change extraArgs between a stop and a
        // start and keep the same store and restart script.
        std::vector<std::string> words = {"--store", store(), "--restart-cmd",
                                          dir.file("restart.sh")};
        words.insert(words.end(), extraArgs.begin(), extraArgs.end());
        return words;
    }

    std::string store() const { return dir.file("store.json"); }

    std::string get(const std::string &path)
    {
        // For requests that should succeed: a status other than 200 is recorded as a failure here,
        // and the body is returned in either case. Tests of error answers use the client directly.
        auto res = client->Get(path.c_str());
        EXPECT_TRUE(res) << path;
        // An empty Result must not be dereferenced. The empty string lets the test go on, and a
        // comparison with the expected body then fails as well.
        if (!res)
            return "";
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return res->body;
    }

    std::string applyA()
    {
        // Status and body are joined into one string, such as "200 {...}", so a single comparison
        // checks both and its failure message shows both.
        auto res = client->Post("/api/setVlan8021Q_Config", FORM_A);
        EXPECT_TRUE(res);
        return res ? std::to_string(res->status) + " " + res->body : "no answer";
    }

    std::string applyB()
    {
        auto res = client->Post("/api/setVlan8021Q_Config", FORM_B, "application/json");
        EXPECT_TRUE(res);
        return res ? std::to_string(res->status) + " " + res->body : "no answer";
    }

    int restartLines() const
    {
        // Line ends are counted, not the file's presence, so repeated runs can be told apart and a
        // line still being written does not count yet.
        std::string marker = e2e::readFile(dir.file("restart.marker"));
        return static_cast<int>(std::count(marker.begin(), marker.end(), '\n'));
    }

    // Members are destroyed in reverse order of declaration, so the directory outlives the host
    // and the client that are declared after it.
    TempDir dir;
    std::vector<std::string> extraArgs;
    HostProcess host;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(HostTest, GettersAnswerTheDefaultsAsJson)
{
    auto res = client->Get("/api/getVlanConfig");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    // Tabs and line breaks are part of the comparison: this getter's reply is printed in cJSON's
    // indented form, while the 802.1Q report below has a layout of its own.
    EXPECT_EQ(res->body, "{\n\t\"vlanEnabled\":\t\"0\"\n}");
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), EMPTY_REPORT);
    // POST works as GET does, and a getter ignores the fields it is given.
    res = client->Post("/api/getVlan8021Q_Config", httplib::Params{{"vlanEnabled", "1"}});
    // The post carried vlanEnabled=1, yet the report still says 0, which shows that the field
    // changed nothing.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, EMPTY_REPORT);

    cJSON *facts = cJSON_Parse(get("/api/getOtherConfig").c_str());
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(facts), 24);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(facts, "wlanBand2G5GSelect")->valuedouble, 2);
    // The brackets are part of the key: the object is flat, and "portDisplayName[17]" is looked up
    // as one name, not as an element of an array.
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(facts, "portDisplayName[17]")->valuestring,
                 "wlan2-vxd");
    cJSON_Delete(facts);
    EXPECT_FALSE(e2e::fileExists(store())) << "a read must not create the store file";
}

TEST_F(HostTest, SwitchingVlanSupportOnSeedsTheDefaultEntry)
{
    // The value is sent as the JSON number 1, and the getter below returns it as the string "1".
    auto res = client->Post("/api/setVlanConfig", "{\"vlanEnabled\": 1}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"1\"\n}");
    // The store was empty before, so the one entry in this report is the one seeded by the switch.
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_D);
}

TEST_F(HostTest, AppliedTableIsReportedCommittedAndKeptAcrossARestart)
{
    EXPECT_EQ(applyA(), "200 " + SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_A);
    // The file is read right after the reply, without waiting, so the commit has to be finished
    // before the setter answers. The same text must then come from /store, which ties the host's
    // own view to the file.
    EXPECT_EQ(e2e::readFile(store()), STORE_AFTER_A);
    EXPECT_EQ(get("/store"), STORE_AFTER_A);

    // After this stop nothing is left in memory, so the reports below can come from the store file
    // alone.
    ASSERT_EQ(host.stop(SIGTERM), 0);
    ASSERT_TRUE(host.start(args(), dir)) << host.err();
    client = clientOf(host);
    EXPECT_EQ(get("/api/getVlan8021Q_Config"), REPORT_A);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"1\"\n}");
}

TEST_F(HostTest, AFieldInBothTheQueryAndTheBodyIsRefused)
{
    // The whole store is kept as text, so the comparison after the refusal would catch a change to
    // any item, not just to vlanEnabled.
    const std::string before = get("/store");
    auto res = client->Post("/api/setVlanConfig?vlanEnabled=0", "{\"vlanEnabled\":\"1\"}",
                            "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, "{\"error\":\"field \\\"vlanEnabled\\\" given twice\"}");
    EXPECT_EQ(get("/store"), before);
    // The query alone.
    res = client->Post("/api/setVlanConfig?vlanEnabled=0", "", "");
    // The same query passes without a body, so the refusal above was about the second value and
    // not about fields in a query as such.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, SETTER_REPLY);
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"0\"\n}");
}

TEST_F(HostTest, RestartCommandRunsWithAllAboutOneSecondAfterTheReply)
{
    auto res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "0"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // The clock starts once the reply has arrived, and the marker is checked at once, while the
    // host's delay is still running.
    auto replied = std::chrono::steady_clock::now();
    EXPECT_FALSE(e2e::fileExists(dir.file("restart.marker")))
        << "the restart came before the reply";
    ASSERT_TRUE(e2e::waitFor([&] { return restartLines() == 1; }, 5s));
    auto elapsed = std::chrono::steady_clock::now() - replied;
    // The delay began slightly before the clock did, so a restart after one second can measure a
    // little less; 800 ms allows for that. The upper limit leaves room for a slow machine and for
    // the polling.
    EXPECT_GE(elapsed, 800ms);
    EXPECT_LE(elapsed, 3s);
    // Exact equality also shows that "all" was the only argument and that the command ran once.
    EXPECT_EQ(e2e::readFile(dir.file("restart.marker")), "all\n");
}

TEST_F(HostTest, ManySettersLeaveNoZombie)
{
    // The setters follow one another faster than the one-second delay, so many restarts are
    // pending together. They must not be merged: 25 setters have to give 25 lines.
    constexpr int SETTERS = 25;
    for (int i = 0; i < SETTERS; ++i) {
        auto res = client->Post("/api/setVlanConfig", httplib::Params{{"vlanEnabled", "1"}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    // The lines are awaited first, so that every child has been started before the children are
    // looked at. A script writes its line while it still runs, which is why the check after this
    // one polls too.
    ASSERT_TRUE(e2e::waitFor([&] { return restartLines() == SETTERS; }, 10s)) << restartLines();
    // Every restart child has ended: none may be left behind, as a zombie or otherwise.
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::childrenOf(host.pid()).empty(); }, 3s))
        << ::testing::PrintToString(e2e::childrenOf(host.pid()));
}

// One request and the answer expected for it. The member allow has a default and comes last, so a
// case names it only when the Allow header differs; it is compared for status 405 alone.
struct HttpErrorCase {
    const char *name;
    const char *method;
    const char *path;
    const char *contentType;
    std::string body;
    int status;
    std::string answer;
    const char *allow = "GET, POST";
};

TEST_F(HostTest, EveryHttpErrorHasItsStatusAndAJsonMessage)
{
    // The two oversized bodies are well formed apart from their length, so 413 can only come from
    // the limit, and it is tried for both body types. A getter's path allows GET and POST but a
    // setter's path POST alone, hence the different texts and Allow values of the two 405 cases.
    const HttpErrorCase cases[] = {
        {"unknown hook", "GET", "/api/noSuchHook", "", "", 404,
         "{\"error\":\"no hook named \\\"noSuchHook\\\"\"}"},
        {"unknown path", "GET", "/nothing/here", "", "", 404, "{\"error\":\"not found\"}"},
        {"PUT", "PUT", "/api/getVlanConfig", "application/json", "{}", 405,
         "{\"error\":\"method not allowed: use GET or POST\"}"},
        {"DELETE", "DELETE", "/api/setVlanConfig", "", "", 405,
         "{\"error\":\"method not allowed: use POST\"}", "POST"},
        {"JSON body over the limit", "POST", "/api/setVlanConfig", "application/json",
         "{\"vlanEnabled\":\"" + std::string(9000, '1') + "\"}", 413,
         "{\"error\":\"request body too large\"}"},
        {"form body over the limit", "POST", "/api/setVlanConfig",
         "application/x-www-form-urlencoded", "vlanEnabled=" + std::string(9000, '1'), 413,
         "{\"error\":\"request body too large\"}"},
        {"JSON that does not parse", "POST", "/api/setVlanConfig", "application/json",
         "{\"vlanEnabled\":", 400, "{\"error\":\"the body is not valid JSON\"}"},
        {"JSON that is no object", "POST", "/api/setVlanConfig", "application/json", "[1]", 400,
         "{\"error\":\"the JSON body must be an object of fields\"}"},
        {"JSON that is not flat", "POST", "/api/setVlanConfig", "application/json",
         "{\"vlanEnabled\":{\"on\":1}}", 400,
         "{\"error\":\"field \\\"vlanEnabled\\\" must be a string, a number or a boolean\"}"},
        {"a field given twice", "POST", "/api/setVlanConfig?vlanEnabled=1&vlanEnabled=0", "", "",
         400, "{\"error\":\"field \\\"vlanEnabled\\\" given twice\"}"},
        {"a bad percent-encoding", "POST", "/api/setVlanConfig",
         "application/x-www-form-urlencoded", "vlanEnabled=%4", 400,
         "{\"error\":\"bad percent-encoding \\\"%4\\\" in the body: '%' must be followed by two "
         "hex digits\"}"},
        {"body of another type", "POST", "/api/setVlanConfig", "text/plain", "vlanEnabled=1", 415,
         "{\"error\":\"the body must be form-encoded (application/x-www-form-urlencoded) or a "
         "JSON object (application/json)\"}"},
    };
    for (const HttpErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The result starts out as an error without a response, so it counts as failed until one
        // of the branches below assigns a real one.
        httplib::Result res(nullptr, httplib::Error::Unknown);
        // A std::string makes the comparisons below compare text; with the plain pointers they
        // would compare addresses.
        std::string method = c.method;
        if (method == "GET")
            res = client->Get(c.path);
        else if (method == "POST")
            res = client->Post(c.path, c.body, c.contentType);
        else if (method == "PUT")
            res = client->Put(c.path, c.body, c.contentType);
        else
            res = client->Delete(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(res->body, c.answer);
        if (c.status == 405) {
            EXPECT_EQ(res->get_header_value("Allow"), c.allow);
        }
    }
    // None of them reached a setter.
    EXPECT_FALSE(e2e::fileExists(store()));
    EXPECT_EQ(get("/api/getVlanConfig"), "{\n\t\"vlanEnabled\":\t\"0\"\n}");
}

TEST_F(HostTest, ListsTheHooksAndServesThePage)
{
    // The array is compared as text, so the order of the hooks is fixed by this test as well as
    // their names and kinds.
    EXPECT_EQ(get("/api"), "{\"hooks\":[{\"name\":\"setVlanConfig\",\"kind\":\"setter\"},"
                           "{\"name\":\"getVlanConfig\",\"kind\":\"getter\"},"
                           "{\"name\":\"setVlan8021Q_Config\",\"kind\":\"setter\"},"
                           "{\"name\":\"getVlan8021Q_Config\",\"kind\":\"getter\"},"
                           "{\"name\":\"getOtherConfig\",\"kind\":\"getter\"}]}");
    auto res = client->Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The page must be the file's bytes unchanged, under "/" as well as under its own name.
    EXPECT_EQ(res->body, e2e::readFile(WEB_FOLDER "/index.html"));
    res = client->Get("/index.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, e2e::readFile(WEB_FOLDER "/index.html"));
}

TEST_F(HostTest, ConcurrentClientsNeverSeeOrLeaveAMixedTable)
{
    // Table A goes in first, so VLAN support is on before the threads start. No request below
    // switches it off, which is why the getter of kind 4 can expect "1" throughout.
    ASSERT_EQ(applyA(), "200 " + SETTER_REPLY);
    constexpr int CLIENTS = 6;
    constexpr int REQUESTS = 12;
    // Which write came last is open, so a report may show any of the three tables, but it must be
    // one of them exactly. Table D can appear because A has three entries and B two, and switching
    // support on reseeds a table that does not hold exactly one.
    const std::set<std::string> reports = {REPORT_A, REPORT_B, REPORT_D};
    // The counter is shared by the threads and so is atomic. The problem lists need no lock, since
    // a thread writes to the list of its own number alone.
    std::atomic<int> failures{0};
    std::vector<std::string> problems[CLIENTS];
    std::vector<std::thread> clients;
    // A common time limit keeps a slow host from stretching the test: after 20 seconds the threads
    // start no further requests.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int c = 0; c < CLIENTS; ++c) {
        // The number c is captured by value because the loop changes it while the threads run. The
        // other captures are references to locals that stay alive until the joins below.
        clients.emplace_back([&, c] {
            auto own = clientOf(host);
            for (int i = 0; i < REQUESTS && std::chrono::steady_clock::now() < deadline; ++i) {
                httplib::Result res(nullptr, httplib::Error::Unknown);
                // The factor 7 shifts the starting point: clients 0 to 5 begin with kinds 0, 2, 4,
                // 1, 3 and 0, so reads and writes overlap from the start. Twelve consecutive
                // requests cover each of the five kinds at least twice.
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
                // A report that is answered with 200 but mixes two tables is still a failure, and
                // so is a wrong switch value in the line for kind 4.
                if (ok && kind == 3 && reports.count(res->body) == 0)
                    ok = false;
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
    // The joins come before the lists are printed and before the final state is read, so no thread
    // is still writing to either.
    for (std::thread &t : clients)
        t.join();
    EXPECT_EQ(failures.load(), 0) << ::testing::PrintToString(problems[0]) << ' '
                                  << ::testing::PrintToString(problems[1]);

    std::string final = get("/api/getVlan8021Q_Config");
    EXPECT_EQ(reports.count(final), 1u) << final;
    std::string file = e2e::readFile(store());
    bool parsed = false;
    Table table = tableOf(file, &parsed);
    // Checked before the comparison, since an unreadable file would also give an empty table; the
    // file's text is shown on failure.
    ASSERT_TRUE(parsed) << file;
    EXPECT_TRUE(table == TABLE_A || table == TABLE_B || table == TABLE_D) << file;
    // The last commit took in every change: the file is what the store holds.
    EXPECT_EQ(get("/store"), file);
}

TEST_F(HostTest, TraceShowsEveryStoreCallOfARequestBeforeItsLogLine)
{
    // Restarted with --trace on the same store.
    ASSERT_EQ(host.stop(SIGTERM), 0);
    // args() adds this at the next start, so the host runs on with the same store and restart
    // script.
    extraArgs = {"--trace"};
    ASSERT_TRUE(host.start(args(), dir)) << host.err();
    client = clientOf(host);
    get("/api/getVlanConfig");
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            // The two lines are searched as one string, so the store call must come directly
            // before the request's log line with nothing between them. The value is 0 because
            // nothing has switched VLAN support on.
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
        // The first signal uses the host that SetUp started. The stop at the end of that turn
        // leaves no running process, so the second turn starts a new one on the same store.
        if (host.pid() <= 0) {
            ASSERT_TRUE(host.start(args(), dir)) << host.err();
            client = clientOf(host);
        }
        // A restart still pending at the stop is waited for, not left behind.
        auto res = client->Post("/api/setVlanConfig?vlanEnabled=1", "", "");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->body, SETTER_REPLY);
        // Read right after the reply, about a second before this request's restart is due. The
        // count is therefore 0 in the first turn and 1 in the second, and one higher after each
        // stop.
        int before = restartLines();
        EXPECT_EQ(host.stop(c.sig), 0);
        EXPECT_NE(host.err().find("vlancfg-host: stopped\n"), std::string::npos) << host.err();
        // No waiting here: once stop has returned the line must be there, which shows that the
        // host ran the pending restart before it ended.
        EXPECT_EQ(restartLines(), before + 1);
    }
}

// For tests of a store that fails on request. The start is left to the test, which calls startWith
// once it has prepared the store file it wants; the stop in the inherited TearDown still applies.
class FaultyStoreTest : public HostTest
{
  protected:
    // Deliberately empty: the inherited version would start a host without the faults, before the
    // test could name them.
    void SetUp() override {}

    void startWith(const std::vector<std::string> &faults)
    {
        // The inherited SetUp, which otherwise writes the script, does not run here.
        writeRestartScript();
        // A fault becomes a pair of arguments, for example --fail-store set:MIB_VLAN_OPMODE, so
        // several can be given in one start.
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
    // Without a commit the file is not created, even though the request was for a valid change.
    EXPECT_FALSE(e2e::fileExists(store()));
    // A restart would come about one second after the reply. Its absence cannot be polled for, so
    // the test waits clearly longer than that before it looks.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(e2e::fileExists(dir.file("restart.marker")));
}

TEST_F(FaultyStoreTest, GetterFailureWithoutAMessageIsA500OfTheHost)
{
    // A table to read, then every read of an entry fails.
    e2e::writeFile(store(), STORE_AFTER_A);
    // The file was written before this start, so the host has three entries to read. With an empty
    // table the getter might not reach the failing read.
    startWith({"get:MIB_VLAN_TBL"});
    auto res = client->Get("/api/getVlan8021Q_Config");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    // The module gave no message of its own, so the host names the hook that failed.
    EXPECT_EQ(res->body, "{\"error\":\"getVlan8021Q_Config failed without a message\"}");
}

// Checks that a commit is all or nothing for a reader of the file: the host dies by SIGKILL, which
// it cannot catch, amid a stream of commits, and what is left must load.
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
        auto res = first->Post("/api/setVlan8021Q_Config", FORM_A);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        // Counted in the client thread and polled in this one, hence atomic.
        std::atomic<int> commits{0};
        std::thread stream([&] {
            auto client = clientOf(host);
            for (int i = 0; i < 2000; ++i) {
                auto r = i % 2 == 0
                             ? client->Post("/api/setVlan8021Q_Config", FORM_B, "application/json")
                             : client->Post("/api/setVlan8021Q_Config", FORM_A);
                // This is how the thread ends in a normal round: the kill breaks the connection,
                // the request gets no result and the loop stops long before 2000.
                if (!r || r->status != 200)
                    return;
                ++commits;
            }
        });
        ASSERT_TRUE(e2e::waitFor([&] { return commits >= 5 + 20 * round; }, 10s));
        // Death by a signal is reported as 128 plus its number, as shells do, so 137 here. An
        // ordinary exit of the host would not match.
        EXPECT_EQ(host.stop(SIGKILL), 128 + SIGKILL);
        stream.join();

        bool parsed = false;
        Table table = tableOf(e2e::readFile(store), &parsed);
        ASSERT_TRUE(parsed);
        // Vectors compare entry by entry and in order, so a table with entries from both forms or
        // with some missing does not pass.
        EXPECT_TRUE(table == TABLE_A || table == TABLE_B);
        // The new host reads the store with its own, stricter checks, and must then also stop
        // normally.
        HostProcess again;
        EXPECT_TRUE(again.start({"--store", store, "--restart-cmd", "/bin/true"}, dir))
            << again.err();
        EXPECT_EQ(again.stop(SIGTERM), 0);
    }
}

// The message is the part after the program name and the store's path, and it may be just the
// beginning of what is printed.
struct BadStoreCase {
    const char *name;
    std::string text;
    std::string message;
};

TEST(HostStartTest, BadStoreFileStopsTheStartAndIsLeftUntouched)
{
    std::string wrongVid = STORE_AFTER_A;
    // The value 70000 is above the limit of 65535, while the JSON around it stays intact. That
    // takes this case past the parser, which stops the other two.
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
        // A refused start must leave the bytes alone, so that a user can still repair the file by
        // hand.
        EXPECT_EQ(e2e::readFile(store), c.text);
        EXPECT_EQ(e2e::runHost({"call", "getVlanConfig", "--store", store}, dir).status, 1);
        EXPECT_EQ(e2e::readFile(store), c.text);

        // Only when asked for.
        EXPECT_TRUE(host.start({"--store", store, "--reset-store"}, dir)) << host.err();
        EXPECT_EQ(host.stop(SIGTERM), 0);
        // The reset must leave a proper store, not an absent or empty file: parsed becomes true
        // when the table's item is found, here with no entries in it.
        bool parsed = false;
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
    // A file that exists but is plain text passes the check for a missing file and fails when it
    // is loaded.
    e2e::writeFile(dir.file("text.so"), "not a library\n");
    // The message for the text file stops at "cannot load: " because the rest is the system
    // loader's wording.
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
    const std::string body = "[{\"vlanEnabled\":\"0\"}\n]";
    e2e::writeFile(dir.file("report.json"), body);
    HostProcess host;
    ASSERT_TRUE(host.start({"--store", dir.file("store.json"), "--static-route",
                            "/bench/report=" + dir.file("report.json")},
                           dir))
        << host.err();
    // The file is changed while the host runs; the old body below shows that the request does not
    // read it again.
    e2e::writeFile(dir.file("report.json"), "changed after the start");
    auto res = clientOf(host)->Get("/bench/report");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, body);
    EXPECT_EQ(host.stop(SIGTERM), 0);

    // The error must quote the argument as it was given, which the loop checks by building the
    // message from the route itself.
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

TEST(HostCallTest, PrintsTheReplyAloneOnStdout)
{
    TempDir dir;
    std::string store = dir.file("store.json");
    // The trace is switched on to show that it goes to stderr: stdout must hold the reply and one
    // line break, so that it can be piped into another program.
    e2e::RunResult got = e2e::runHost({"call", "getVlanConfig", "--store", store, "--trace"}, dir);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "{\n\t\"vlanEnabled\":\t\"0\"\n}\n");
    EXPECT_EQ(got.err, "  get MIB_VLAN_ENABLED (3413) -> 0\n");

    got = e2e::runHost({"call", "setVlanConfig", "vlanEnabled=1", "--store", store}, dir);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, SETTER_REPLY + "\n");
    // The module's own lines go to stderr; the restart ran before the call ended.
    EXPECT_NE(got.err.find("set apmib_enabled ok!\n"), std::string::npos) << got.err;
    // No restart command was given, so the host falls back to noting the restart in restart.log.
    // The text is searched for in part, since the process number differs from run to run.
    EXPECT_NE(e2e::readFile(dir.file("restart.log")).find(" run_init_script all (pid "),
              std::string::npos);
    // A third process reads what the second one wrote, so the seeded entry has to come from the
    // store file.
    got = e2e::runHost({"call", "getVlan8021Q_Config", "--store", store}, dir);
    EXPECT_EQ(got.out, REPORT_D + "\n");
}

// The arguments are those before --store, which the test appends itself; the message is a part of
// what stderr must hold.
struct CallFailureCase {
    const char *name;
    std::vector<std::string> args;
    std::string message;
};

TEST(HostCallTest, FailsWithStatusOneAndTheMessageOnStderr)
{
    TempDir dir;
    std::string store = dir.file("store.json");
    // The last message has no line break at its end, unlike the others, so more text may follow it
    // on the line.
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
        // The case is const, so its arguments are copied before the store is added. It goes at the
        // end, after the hook and its fields.
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--store", store});
        e2e::RunResult got = e2e::runHost(args, dir);
        EXPECT_EQ(got.status, 1);
        // The error must not appear where a caller expects a reply.
        EXPECT_EQ(got.out, "");
        EXPECT_NE(got.err.find(c.message), std::string::npos) << got.err;
    }
    // The cases share one store path, so a file written by one of them would show here, including
    // by the setter that failed partway.
    EXPECT_FALSE(e2e::fileExists(store));
}

} // namespace
