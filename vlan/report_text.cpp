// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "vlan/report_text.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "core/format_text.h"

void startReportText(ReportText *report, char *buffer, size_t size)
{
    memset(buffer, 0, size);
    report->text = buffer;
    report->capacity = size;
    report->length = 0;
    report->fixed = buffer;
    report->outOfMemory = false;
}

// On failure text and capacity stay as they were, so the old block can still be released. Capacity
// doubles until it suffices: 4096 with 5000 needed becomes 8192. It must not start at 0.
static bool growReportText(ReportText *report, size_t needed)
{
    size_t capacity = report->capacity;
    while (capacity < needed)
        capacity *= 2;
    char *grown;
    if (report->text == report->fixed) {
        grown = static_cast<char *>(malloc(capacity));
        if (grown != nullptr)
            memcpy(grown, report->text, report->length + 1);
    } else {
        grown = static_cast<char *>(realloc(report->text, capacity));
    }
    if (grown == nullptr)
        return false;
    report->text = grown;
    report->capacity = capacity;
    return true;
}

void appendReportText(ReportText *report, const char *format, ...)
{
    if (report->outOfMemory)
        return;
    for (;;) {
        size_t room = report->capacity - report->length;
        va_list args;
        va_start(args, format);
        size_t written = formatTextV(report->text + report->length, room, format, args);
        va_end(args);
        // A length equal to room was cut too, since the terminating zero needs a place.
        if (written < room) {
            report->length += written;
            return;
        }
        // Drop the cut piece and retry with room for it and its terminating zero.
        report->text[report->length] = '\0';
        if (!growReportText(report, report->length + written + 1)) {
            report->outOfMemory = true;
            return;
        }
    }
}

void releaseReportText(ReportText *report)
{
    if (report->text != report->fixed)
        free(report->text);
    report->text = report->fixed;
}
