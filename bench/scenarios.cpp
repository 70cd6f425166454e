// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "bench/scenarios.h"

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "core/wan_port.h"
#include "module/vlancfg.h"
#include "platform/items.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace bench
{

const Scenario SCENARIOS[] = {
    {"getVlanConfig", getVlanConfig, 1, NO_FIELDS},
    {"getVlan8021Q_Config/0", getVlan8021Q_Config, 0, NO_FIELDS},
    {"getVlan8021Q_Config/1", getVlan8021Q_Config, 1, NO_FIELDS},
    {"getVlan8021Q_Config/17", getVlan8021Q_Config, 17, NO_FIELDS},
    {"getVlan8021Q_Config/32", getVlan8021Q_Config, 32, NO_FIELDS},
    {"setVlan8021Q_Config", setVlan8021Q_Config, 3, FULLEST_FORM},
    {"setVlanConfig", setVlanConfig, 3, SWITCH_ON},
    {"getOtherConfig", getOtherConfig, 0, NO_FIELDS},
};
const int SCENARIO_COUNT = sizeof SCENARIOS / sizeof SCENARIOS[0];

namespace
{

// The request of the scenario prepared last.
std::map<std::string, std::string> requestFields;

// Entry k holds port position (k-1) mod 17, tagged when k is even: 17 entries give every slot
// one piece. A table past 17 entries also puts each entry on the port 8 positions on, so that
// 32 entries, all the store holds, give each slot three or four pieces and a report past the
// fixed buffer.
void fillTable(int entries)
{
    std::vector<doubles::Record> table;
    for (int k = 1; k <= entries; ++k) {
        uint32_t port = portBit((k - 1) % PORT_COUNT);
        if (entries > PORT_COUNT)
            port |= portBit((k + 7) % PORT_COUNT);
        table.push_back(doubles::toRecord(
            {FORWARD_RULE_BRIDGE, static_cast<uint16_t>(100 + k), 0, port, k % 2 == 0 ? port : 0}));
    }
    doubles::setTable(table);
}

} // namespace

const Scenario *findScenario(const char *name)
{
    for (const Scenario &scenario : SCENARIOS)
        if (strcmp(scenario.name, name) == 0)
            return &scenario;
    return nullptr;
}

void prepare(const Scenario &scenario)
{
    doubles::resetAll();
    storeSetInt(MIB_OP_MODE, 0);
    storeSetInt(MIB_VLAN_ENABLED, 1);
    fillTable(scenario.entries);
    doubles::os().processScripted = true; // fork answers with a child id: no child is started
    doubles::os().wirelessScripted = true;
    doubles::os().interfaces["wlan0"].stations = 3;
    doubles::os().interfaces["wlan1"].stations = 1;
    requestFields.clear();
    if (scenario.request == FULLEST_FORM)
        requestFields = doubles::fullestApplyForm();
    if (scenario.request == SWITCH_ON)
        requestFields = {{"vlanEnabled", "1"}};
}

int call(const Scenario &scenario)
{
    // The request's fields are already in place: handing them over again costs nothing.
    return doubles::serveRequest(scenario.hook, requestFields);
}

void forget()
{
    doubles::clearEvents();
    doubles::host().getReplies.clear();
    doubles::host().setReplies.clear();
    doubles::host().messages.clear();
}

} // namespace bench
