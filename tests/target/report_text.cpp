/*
 * Builds the expected 802.1Q report text piece by piece in one fixed buffer, where length marks
 * the end of the text so far. The header starts the text, the slot pieces follow in ascending
 * order, each with its own leading comma, and the close ends the array.
 */
#include "tests/target/report_text.h"

#include <stdio.h>

namespace
{

// snprintf returns the length it wanted, so a piece counts only if it fits with its terminator: at
// length 8190 one more character is accepted, two are not. Length thus stays below the buffer
// size.
void add(ExpectedReport *report, int written)
{
    if (written > 0 && report->length + static_cast<size_t>(written) < sizeof report->text)
        report->length += static_cast<size_t>(written);
}

char *end(ExpectedReport *report)
{
    return report->text + report->length;
}

size_t room(const ExpectedReport *report)
{
    return sizeof report->text - report->length;
}

} // namespace

void reportHeader(ExpectedReport *report, int enabled, int opMode, int wanPortId)
{
    // Callers declare the report without initialising it, so the header must come before any other
    // piece.
    report->length = 0;
    add(report, snprintf(end(report), room(report),
                         "[{\"vlanEnabled\":\"%d\",\"opMode\":\"%d\",\"portNum\":\"17\","
                         "\"wanPortId\":\"%d\",\"maxvlannum\":\"16\",\"default_nat_lan_vid\":"
                         "\"9\",\"default_nat_wan_vid\":\"8\"}\n",
                         enabled, opMode, wanPortId));
}

void reportMember(ExpectedReport *report, int slot, unsigned vid, const char *forward, int tag)
{
    add(report,
        snprintf(end(report), room(report),
                 ",{\"vlan_id_%d\":\"%u\",\"vlan_forward_%d\":\"%s\",\"vlan_tag_%d\":\"%d\","
                 "\"Enable_%d\":\"1\"}\n",
                 slot, vid, slot, forward, slot, tag, slot));
}

void reportDisabled(ExpectedReport *report, int from, int to)
{
    // Both ends are included: 1 to 8 adds eight pieces.
    for (int slot = from; slot <= to; ++slot)
        add(report, snprintf(end(report), room(report), ",{\"Enable_%d\":\"0\"}\n", slot));
}

void reportClose(ExpectedReport *report)
{
    add(report, snprintf(end(report), room(report), "]"));
}
