// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 802.1Q report's pieces, spelled out as the management page reads them, for the expected
// replies of every test of the report: the GoogleTest ones through report_pieces.h, the target
// driver's directly. Plain functions over a fixed buffer, so a target without a C++ runtime
// builds them too.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct ExpectedReport {
    char text[8192];
    size_t length;
};

// Appends what snprintf wrote at the end of the report, when it fitted.
inline void reportAdd(ExpectedReport *report, int written)
{
    if (written > 0 && report->length + static_cast<size_t>(written) < sizeof report->text)
        report->length += static_cast<size_t>(written);
}

inline char *reportEnd(ExpectedReport *report)
{
    return report->text + report->length;
}

inline size_t reportRoom(const ExpectedReport *report)
{
    return sizeof report->text - report->length;
}

// Starts the report afresh with its header.
inline void reportHeader(ExpectedReport *report, int enabled, int opMode, int wanPortId)
{
    report->length = 0;
    reportAdd(report, snprintf(reportEnd(report), reportRoom(report),
                               "[{\"vlanEnabled\":\"%d\",\"opMode\":\"%d\",\"portNum\":\"17\","
                               "\"wanPortId\":\"%d\",\"maxvlannum\":\"16\",\"default_nat_lan_vid\":"
                               "\"9\",\"default_nat_wan_vid\":\"8\"}\n",
                               enabled, opMode, wanPortId));
}

inline void reportMember(ExpectedReport *report, int slot, unsigned vid, const char *forward,
                         int tag)
{
    reportAdd(report,
              snprintf(reportEnd(report), reportRoom(report),
                       ",{\"vlan_id_%d\":\"%u\",\"vlan_forward_%d\":\"%s\",\"vlan_tag_%d\":\"%d\","
                       "\"Enable_%d\":\"1\"}\n",
                       slot, vid, slot, forward, slot, tag, slot));
}

// The disabled pieces of the slots from to to.
inline void reportDisabled(ExpectedReport *report, int from, int to)
{
    for (int slot = from; slot <= to; ++slot)
        reportAdd(report, snprintf(reportEnd(report), reportRoom(report),
                                   ",{\"Enable_%d\":\"0\"}\n", slot));
}

inline void reportClose(ExpectedReport *report)
{
    reportAdd(report, snprintf(reportEnd(report), reportRoom(report), "]"));
}
