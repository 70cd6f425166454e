// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/cases/get_other_config_rows.h"
#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"
#include "tests/unit/json_allocation.h"

namespace
{

using doubles::host;
using doubles::os;
using doubles::WirelessInterface;

// The event of the station query's socket: SOCK_DGRAM is 1 on MIPS, 2 on most other machines.
const std::string DATAGRAM_SOCKET =
    "socket " + std::to_string(AF_INET) + " " + std::to_string(SOCK_DGRAM) + " 0";

// The case header's format holds the whole reply, and only the band and the two radio flags vary,
// so any other change in the reply fails the comparison.
std::string expectedReply(int band, int wlan0Valid, int wlan1Valid)
{
    char text[1024];
    snprintf(text, sizeof text, OTHER_CONFIG_REPLY_FORMAT, band, wlan0Valid, wlan1Valid);
    return text;
}

class GetOtherConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        doubles::resetAll();
        os().wirelessScripted = true;
    }
    // The allocation test replaces the JSON allocator and the radio script changes the
    // operating-system double; both are put back even after a failed check, so later tests start
    // from the normal state.
    void TearDown() override
    {
        doubles::restoreJsonAllocation();
        doubles::resetOs();
    }
};

TEST_F(GetOtherConfigTest, AsksTheStoreAndBothRadiosThenRepliesOnce)
{
    storeSetInt(MIB_WLAN_BAND_SELECT, 2);
    // The first flag lets the interface answer the name request, the second the station query, and
    // the number is the station count. Here wlan1 has a name but refuses the query, so it is
    // reported as 0.
    os().interfaces["wlan0"] = {true, true, 3};
    os().interfaces["wlan1"] = {true, false, 0};
    // Whatever the request carries is not looked at.
    EXPECT_EQ(doubles::serveRequest(getOtherConfig, {{"wlanValid[0]", "0"}, {"vlanEnabled", "1"}}),
              0);
    // The station query is sent only after the name request has succeeded, and the socket of wlan0
    // is closed before that of wlan1 is opened.
    const std::vector<std::string> calls = {
        "get MIB_WLAN_BAND_SELECT (1303) -> 2",
        DATAGRAM_SOCKET,
        "ioctl 0x8b01 wlan0",
        "ioctl 0x8b31 wlan0",
        "close",
        DATAGRAM_SOCKET,
        "ioctl 0x8b01 wlan1",
        "ioctl 0x8b31 wlan1",
        "close",
        "websGetCfgResponse",
    };
    EXPECT_EQ(doubles::events(), calls);
    EXPECT_EQ(host().getReplies, std::vector<std::string>{expectedReply(2, 1, 0)});
}

// No radio answers: the band as stored, each interface asked once for its name.
TEST_F(GetOtherConfigTest, ReportsTheBandWithoutRadios)
{
    for (const BandRow &row : BAND_ROWS) {
        SCOPED_TRACE(row.name);
        // SetUp runs once per test, not per row, so the loop clears the events, replies and faults
        // of the previous row itself and then scripts the radios again.
        doubles::resetAll();
        os().wirelessScripted = true;
        storeSetInt(MIB_WLAN_BAND_SELECT, row.stored);
        if (row.readFails)
            doubles::failStoreOp("get:MIB_WLAN_BAND_SELECT");
        EXPECT_EQ(doubles::serveRequest(getOtherConfig, {{"wlanValid[0]", "1"}}), 0);
        // A failed band read changes only its own line: both interfaces are still asked and the
        // reply is still sent. With no interface scripted, the name request fails and the second
        // ioctl is absent.
        const std::vector<std::string> calls = {
            row.readFails ? "get MIB_WLAN_BAND_SELECT (1303) -> fail: injected fault"
                          : "get MIB_WLAN_BAND_SELECT (1303) -> " + std::to_string(row.stored),
            DATAGRAM_SOCKET,
            "ioctl 0x8b01 wlan0",
            "close",
            DATAGRAM_SOCKET,
            "ioctl 0x8b01 wlan1",
            "close",
            "websGetCfgResponse",
        };
        EXPECT_EQ(doubles::events(), calls);
        EXPECT_EQ(host().getReplies, std::vector<std::string>{expectedReply(row.reported, 0, 0)});
    }
}

// One device state and the three values its reply must carry. The reported band is separate from
// the stored one because they differ when the read fails: in UnreadableBand 2 is stored and 0
// reported.
struct FactsCase {
    const char *name;
    int band;
    bool bandUnreadable;
    bool socketFails;
    // An interface left out of the list does not answer. One listed with empty braces answers both
    // requests, so in NoSocket only the failing socket makes the two radios invalid.
    std::vector<std::pair<std::string, WirelessInterface>> interfaces;
    int reportedBand, wlan0Valid, wlan1Valid;
};

void PrintTo(const FactsCase &c, std::ostream *os)
{
    *os << c.name;
}

class FactsTest : public GetOtherConfigTest, public ::testing::WithParamInterface<FactsCase>
{
};

TEST_P(FactsTest, ReportsBandAndAnsweringRadios)
{
    const FactsCase &c = GetParam();
    storeSetInt(MIB_WLAN_BAND_SELECT, c.band);
    if (c.bandUnreadable)
        doubles::failStoreOp("get:MIB_WLAN_BAND_SELECT");
    // The faults and interfaces must be in place before serveRequest, which runs the handler to
    // its end.
    os().socketFails = c.socketFails;
    for (const auto &[name, driver] : c.interfaces)
        os().interfaces[name] = driver;
    EXPECT_EQ(doubles::serveRequest(getOtherConfig), 0);
    EXPECT_EQ(host().getReplies,
              std::vector<std::string>{expectedReply(c.reportedBand, c.wlan0Valid, c.wlan1Valid)});
    // Holds for every row, so the socket must be closed also when the interface is not wireless or
    // refuses the count.
    EXPECT_EQ(os().openSockets, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FactsTest,
    ::testing::Values(FactsCase{"NoRadio", 2, false, false, {}, 2, 0, 0},
                      // Only whether the query answers counts: no stations still means present.
                      FactsCase{"BothAnswering",
                                -1,
                                false,
                                false,
                                {{"wlan0", {true, true, 0}}, {"wlan1", {true, true, 0xffff}}},
                                -1,
                                1,
                                1},
                      FactsCase{"CountRefused",
                                1,
                                false,
                                false,
                                {{"wlan0", {true, false, 0}}, {"wlan1", {true, true, 0}}},
                                1,
                                0,
                                1},
                      FactsCase{"NotWireless",
                                1,
                                false,
                                false,
                                {{"wlan0", {false, false, 0}}, {"wlan1", {true, true, 4}}},
                                1,
                                0,
                                1},
                      FactsCase{
                          "NoSocket", 1, false, true, {{"wlan0", {}}, {"wlan1", {}}}, 1, 0, 0},
                      FactsCase{"UnreadableBand", 2, true, false, {{"wlan0", {}}}, 0, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The setup scripts an answering wlan0, so the radio query takes part in the runs, and the closing
// check demands that no socket stays open when the JSON work fails.
TEST_F(GetOtherConfigTest, SendsNothingWhenJsonCannotAllocate)
{
    // The returned count guards the test itself: it must exceed 24 * 2 + 17 = 65, which shows that
    // the failures reached through the building of the whole object.
    const int allocations = failEveryJsonAllocation(
        getOtherConfig,
        [] {
            os().wirelessScripted = true;
            os().interfaces["wlan0"] = {true, true, 1};
        },
        1000, [] { EXPECT_EQ(os().openSockets, 0); });
    // The object, 24 members with their keys and 17 copied names, and the printed text.
    EXPECT_GT(allocations, 24 * 2 + 17);
}

} // namespace
