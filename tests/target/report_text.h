// The 802.1Q report's pieces, spelled out as the management page reads them, for the expected
// replies of the report and record cases.
#pragma once

#include <stddef.h>

struct ExpectedReport {
    char text[8192];
    size_t length;
};

void reportHeader(ExpectedReport *report, int enabled, int opMode, int wanPortId);
void reportMember(ExpectedReport *report, int slot, unsigned vid, const char *forward, int tag);
// The disabled pieces of the slots from to to.
void reportDisabled(ExpectedReport *report, int from, int to);
void reportClose(ExpectedReport *report);
