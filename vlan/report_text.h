// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 802.1Q report's text: built in the caller's fixed buffer, which holds every ordinary report
// without touching the heap, and moved to a growing heap copy only when a piece does not fit, so
// a long report is still sent whole.
#pragma once

#include <stddef.h>

struct ReportText {
    char *text;
    size_t capacity;
    size_t length;
    char *fixed;      // the caller's buffer
    bool outOfMemory; // a piece could not be added: the report must not be sent
};

void startReportText(ReportText *report, char *buffer, size_t size);
__attribute__((format(printf, 2, 3))) void appendReportText(ReportText *report, const char *format,
                                                            ...);
void releaseReportText(ReportText *report);
