// The 802.1Q report's pieces, spelled out the way the management page parses them.
#pragma once

#include <string>

namespace report
{

inline std::string header(int enabled, int opMode, int wanPortId)
{
    return "[{\"vlanEnabled\":\"" + std::to_string(enabled) + "\",\"opMode\":\"" +
           std::to_string(opMode) + "\",\"portNum\":\"17\",\"wanPortId\":\"" +
           std::to_string(wanPortId) +
           "\",\"maxvlannum\":\"16\",\"default_nat_lan_vid\":\"9\",\"default_nat_wan_vid\":\"8\"}"
           "\n";
}

inline std::string member(int slot, int vid, const std::string &forward, int tag)
{
    const std::string n = std::to_string(slot);
    return ",{\"vlan_id_" + n + "\":\"" + std::to_string(vid) + "\",\"vlan_forward_" + n + "\":\"" +
           forward + "\",\"vlan_tag_" + n + "\":\"" + std::to_string(tag) + "\",\"Enable_" + n +
           "\":\"1\"}\n";
}

// The disabled pieces of slots from to to.
inline std::string disabled(int from, int to)
{
    std::string pieces;
    for (int slot = from; slot <= to; ++slot)
        pieces += ",{\"Enable_" + std::to_string(slot) + "\":\"0\"}\n";
    return pieces;
}

} // namespace report
