// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "module/vlancfg.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/trace.h"

namespace
{

using doubles::os;
using doubles::WirelessInterface;

// No row expects this as a driver's count, so finding it afterwards shows that a failed query left
// the caller's variable alone.
constexpr int UNTOUCHED = -7;

// The event of the station query's socket: SOCK_DGRAM is 1 on MIPS, 2 on most other machines.
const std::string DATAGRAM_SOCKET =
    "socket " + std::to_string(AF_INET) + " " + std::to_string(SOCK_DGRAM) + " 0";

struct QueryCase {
    const char *name;
    const char *ifname;
    bool socketFails;
    bool present;
    WirelessInterface driver;
    int result;
    int count;
    std::vector<std::string> calls;
    int socketDescriptor = -1; // the descriptor the socket gets; -1: the double's own
};

void PrintTo(const QueryCase &c, std::ostream *os)
{
    *os << c.name;
}

// The count is requested only after the first ioctl succeeds, so a refusal there leaves socket,
// one ioctl and close.
std::vector<std::string> calls(const std::string &ifname, bool countRequested)
{
    std::vector<std::string> expected = {DATAGRAM_SOCKET, "ioctl 0x8b01 " + ifname};
    if (countRequested)
        expected.push_back("ioctl 0x8b31 " + ifname);
    expected.push_back("close");
    return expected;
}

const QueryCase QUERY_CASES[] = {
    {"NoSocket", "wlan0", true, true, {}, -1, UNTOUCHED, {DATAGRAM_SOCKET}},
    {"NoSuchInterface", "wlan0", false, false, {}, -1, UNTOUCHED, calls("wlan0", false)},
    {"NotWireless", "eth0", false, true, {false, false, 3}, -1, UNTOUCHED, calls("eth0", false)},
    {"CountRefused", "wlan1", false, true, {true, false, 3}, -1, UNTOUCHED, calls("wlan1", true)},
    {"NoStations", "wlan0", false, true, {true, true, 0}, 0, 0, calls("wlan0", true)},
    {"TwoByteCount", "wlan1", false, true, {true, true, 0x0102}, 0, 258, calls("wlan1", true)},
    // Widened without sign: never -1.
    {"FullCount", "wlan0", false, true, {true, true, 0xffff}, 0, 65535, calls("wlan0", true)},
    {"LongestName",
     "abcdefghijklmno",
     false,
     true,
     {true, true, 5},
     0,
     5,
     calls("abcdefghijklmno", true)},
    // A host started with standard input closed: the socket is descriptor 0, a socket like any.
    {"SocketOnDescriptor0", "wlan0", false, true, {true, true, 3}, 0, 3, calls("wlan0", true), 0},
};

class WlStaNumTest : public ::testing::TestWithParam<QueryCase>
{
  protected:
    void SetUp() override
    {
        doubles::resetAll();
        os().wirelessScripted = true;
    }
    void TearDown() override { doubles::resetOs(); }

    static void script(const QueryCase &c)
    {
        os().socketFails = c.socketFails;
        os().socketDescriptor = c.socketDescriptor;
        if (c.present)
            os().interfaces[c.ifname] = c.driver;
    }
};

TEST_P(WlStaNumTest, AsksTheDriverAndClosesItsSocket)
{
    const QueryCase &c = GetParam();
    script(c);
    int count = UNTOUCHED;
    EXPECT_EQ(getWlStaNum(c.ifname, &count), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(doubles::events(), c.calls);
    EXPECT_EQ(os().openSockets, 0);
}

TEST_P(WlStaNumTest, ManyCallsLeaveNoSocketOpen)
{
    const QueryCase &c = GetParam();
    script(c);
    // One leaked socket per call would add up to 200 here; the rows whose ioctl is refused matter
    // most.
    for (int i = 0; i < 200; ++i) {
        int count = UNTOUCHED;
        ASSERT_EQ(getWlStaNum(c.ifname, &count), c.result);
    }
    EXPECT_EQ(os().openSockets, 0);
    EXPECT_EQ(os().socketsOpened, c.socketFails ? 0 : 200);
}

INSTANTIATE_TEST_SUITE_P(Driver, WlStaNumTest, ::testing::ValuesIn(QUERY_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

int openDescriptors()
{
    // The total includes the directory's own entries and the descriptor opendir holds, so it is
    // too high by the same amount each time; only the difference between two calls means anything.
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// This machine has no wireless interface: the real kernel refuses both names.
TEST(WlStaNumRealTest, NoWirelessInterfaceOnThisMachine)
{
    doubles::resetAll();
    ASSERT_FALSE(os().wirelessScripted);
    const int before = openDescriptors();
    for (const char *ifname : {"wlan0", "lo"}) {
        int count = UNTOUCHED;
        EXPECT_EQ(getWlStaNum(ifname, &count), -1) << ifname;
        EXPECT_EQ(count, UNTOUCHED) << ifname;
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
