// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the end-to-end tests share: the real vlancfg-host started on a temporary store, the forms
// they send, the reports and store files those forms must give, and reading a store file's table.
#pragma once

#include <signal.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/tests/host_process.h"
#include "tests/support/report_pieces.h"

namespace e2e
{

using namespace std::chrono_literals;

// forwardRule, vid, membermask, taggedmask
using Record = std::array<long, 4>;
using Table = std::vector<Record>;

struct Piece {
    int slot;
    int vid;
    const char *forward;
    int tag;
};

// The 802.1Q report of a table, in operation mode 0: the pieces in slot order, a disabled piece
// for every other slot but the WAN slot when a bridge entry ends it (silentWan).
inline std::string report(int enabled, const std::vector<Piece> &pieces, bool silentWan)
{
    std::string text = report::header(enabled, 0, 1);
    for (int slot = 1; slot <= 17; ++slot) {
        bool found = false;
        for (const Piece &piece : pieces) {
            if (piece.slot != slot)
                continue;
            text += report::member(slot, piece.vid, piece.forward, piece.tag);
            found = true;
        }
        if (!found && !(slot == 1 && silentWan))
            text += report::disabled(slot, slot);
    }
    return text + "]";
}

inline const std::string EMPTY_REPORT = report::header(0, 0, 1) + "]";

// Form A: slots 1 and 2 NAT (VLAN id 9 from the WAN slot), slots 3 and 4 tagged bridge 100,
// slot 5 untagged bridge 30. Sent form-encoded.
inline const httplib::Params FORM_A = {
    {"addEffect", "0"},  {"vlanEnabled", "1"}, {"Enable_1", "1"}, {"vlan_forward_1", "1"},
    {"vlan_tag_1", "0"}, {"vlan_id_1", "9"},   {"Enable_2", "1"}, {"vlan_forward_2", "1"},
    {"vlan_tag_2", "0"}, {"vlan_id_2", "9"},   {"Enable_3", "1"}, {"vlan_forward_3", "2"},
    {"vlan_tag_3", "1"}, {"vlan_id_3", "100"}, {"Enable_4", "1"}, {"vlan_forward_4", "2"},
    {"vlan_tag_4", "1"}, {"vlan_id_4", "100"}, {"Enable_5", "1"}, {"vlan_forward_5", "2"},
    {"vlan_tag_5", "0"}, {"vlan_id_5", "30"},
};
// The bridge entries carry the WAN port (bit 0) too.
inline const Table TABLE_A = {{0, 9, 0x3, 0}, {1, 100, 0xD, 0xD}, {1, 30, 0x11, 0}};
inline const std::string REPORT_A = report(1,
                                           {{1, 9, "NAT", 0},
                                            {2, 9, "NAT", 0},
                                            {3, 100, "Bridge", 1},
                                            {4, 100, "Bridge", 1},
                                            {5, 30, "Bridge", 0}},
                                           false);

// Form B: slots 6 to 8 tagged bridge 200, slot 9 tagged bridge 300. Sent as a JSON object, with
// numbers where a page might send them.
inline const std::string FORM_B =
    "{\"vlanEnabled\":1,\"Enable_6\":1,\"vlan_forward_6\":2,\"vlan_tag_6\":1,\"vlan_id_6\":200,"
    "\"Enable_7\":\"1\",\"vlan_forward_7\":\"2\",\"vlan_tag_7\":\"1\",\"vlan_id_7\":\"200\","
    "\"Enable_8\":1,\"vlan_forward_8\":2,\"vlan_tag_8\":1,\"vlan_id_8\":200,"
    "\"Enable_9\":1,\"vlan_forward_9\":2,\"vlan_tag_9\":1,\"vlan_id_9\":300}";
inline const Table TABLE_B = {{1, 200, 0xE1, 0xE1}, {1, 300, 0x101, 0x101}};
inline const std::string REPORT_B = report(
    1, {{6, 200, "Bridge", 1}, {7, 200, "Bridge", 1}, {8, 200, "Bridge", 1}, {9, 300, "Bridge", 1}},
    true);

// Switching VLAN support on seeds the default entry unless the table holds exactly one.
inline const Table TABLE_D = {{1, 2, 0x10, 0}};
inline const std::string REPORT_D = report(1, {{5, 2, "Bridge", 0}}, true);

inline const std::string SETTER_REPLY =
    "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30,\"committed\":true}";

inline const std::string STORE_AFTER_A = R"({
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
inline Table tableOf(const std::string &text, bool *parsed)
{
    Table table;
    *parsed = false;
    cJSON *root = cJSON_Parse(text.c_str());
    const cJSON *items = cJSON_GetObjectItemCaseSensitive(root, "items");
    const cJSON *item = nullptr;
    cJSON_ArrayForEach(item, items)
    {
        const cJSON *id = cJSON_GetObjectItemCaseSensitive(item, "id");
        if (!cJSON_IsNumber(id) || id->valueint != 36183)
            continue;
        const cJSON *record = nullptr;
        cJSON_ArrayForEach(record, cJSON_GetObjectItemCaseSensitive(item, "value"))
        {
            Record fields;
            const char *keys[] = {"forwardRule", "vid", "membermask", "taggedmask"};
            for (int i = 0; i < 4; ++i)
                fields[i] = static_cast<long>(
                    cJSON_GetObjectItemCaseSensitive(record, keys[i])->valuedouble);
            table.push_back(fields);
        }
        *parsed = true;
    }
    cJSON_Delete(root);
    return table;
}

inline std::unique_ptr<httplib::Client> clientOf(const HostProcess &host)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", host.port());
    client->set_connection_timeout(2);
    client->set_read_timeout(10);
    return client;
}

class HostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        writeRestartScript();
        ASSERT_TRUE(host.start(args(), dir)) << host.err();
        client = clientOf(host);
    }

    void TearDown() override
    {
        if (host.pid() > 0) {
            EXPECT_EQ(host.stop(SIGTERM), 0) << host.err();
        }
    }

    // The restart command: appends its arguments to restart.marker.
    void writeRestartScript()
    {
        e2e::writeFile(dir.file("restart.sh"),
                       "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/restart.marker\"\n", 0755);
    }

    std::vector<std::string> args() const
    {
        std::vector<std::string> words = {"--store", store(), "--restart-cmd",
                                          dir.file("restart.sh")};
        words.insert(words.end(), extraArgs.begin(), extraArgs.end());
        return words;
    }

    std::string store() const { return dir.file("store.json"); }

    std::string get(const std::string &path)
    {
        auto res = client->Get(path.c_str());
        EXPECT_TRUE(res) << path;
        if (!res)
            return "";
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return res->body;
    }

    std::string applyA()
    {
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
        std::string marker = e2e::readFile(dir.file("restart.marker"));
        return static_cast<int>(std::count(marker.begin(), marker.end(), '\n'));
    }

    TempDir dir;
    std::vector<std::string> extraArgs;
    HostProcess host;
    std::unique_ptr<httplib::Client> client;
};

} // namespace e2e
