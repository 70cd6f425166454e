// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Writes the module's case tables of the 802.1Q form and report as JSON on standard output, for
// the page's own rules to be run over in node (rules.test.mjs): every row as the tables hold it,
// rows added later included, the expected report spelled out as the page reads it.
#include <stdio.h>

#include "tests/cases/get_vlan_8021q_config_rows.h"
#include "tests/cases/set_vlan_8021q_config_rows.h"

namespace
{

void writeString(const char *text)
{
    putchar('"');
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c != 0; ++c) {
        if (*c == '"' || *c == '\\')
            printf("\\%c", *c);
        else if (*c < 0x20)
            printf("\\u%04x", *c);
        else
            putchar(*c);
    }
    putchar('"');
}

template <size_t LIMIT> void writeTexts(const Texts<LIMIT> &list)
{
    putchar('[');
    for (size_t i = 0; i < LIMIT && list.texts[i] != nullptr; ++i) {
        if (i > 0)
            putchar(',');
        writeString(list.texts[i]);
    }
    putchar(']');
}

void writeFault(const StoreFault &fault)
{
    printf("{\"operation\":%d,\"id\":%d,\"skip\":%d}", fault.operation, fault.id, fault.skip);
}

void writeApplyRow(const ApplyRow &row)
{
    printf("{\"name\":");
    writeString(row.name);
    printf(",\"opMode\":%d,\"result\":%d,\"fault\":", row.opMode, row.result);
    writeFault(row.fault);
    printf(",\"fields\":");
    writeTexts(row.fields);
    printf(",\"writes\":");
    writeTexts(row.writes);
    printf(",\"table\":");
    writeTexts(row.table);
    printf(",\"tableAfter\":");
    writeTexts(row.tableAfter);
    putchar('}');
}

void writeReportRow(const ReportRow &row)
{
    printf("{\"name\":");
    writeString(row.name);
    printf(",\"opMode\":%d,\"enabled\":%d,\"result\":%d,\"failingCalls\":[", row.opMode,
           row.enabled, row.result);
    for (size_t i = 0; i < FAILING_CALL_LIMIT; ++i)
        printf("%s%d", i > 0 ? "," : "", row.failingCalls[i]);
    printf("],\"givenCall\":%d,\"count\":", row.givenCall);
    if (row.countOverridden)
        printf("%d", row.count);
    else
        printf("null");
    printf(",\"table\":");
    writeTexts(row.table);
    printf(",\"reply\":");
    if (row.result == 0) {
        static ExpectedReport report;
        rowReport(row, &report);
        report.text[report.length] = '\0';
        writeString(report.text);
    } else {
        printf("null");
    }
    putchar('}');
}

} // namespace

int main()
{
    printf("{\"apply\":[\n");
    for (size_t i = 0; i < APPLY_ROW_COUNT; ++i) {
        writeApplyRow(APPLY_ROWS[i]);
        printf(i + 1 < APPLY_ROW_COUNT ? ",\n" : "\n");
    }
    printf("],\"report\":[\n");
    const size_t reportRows = sizeof REPORT_ROWS / sizeof REPORT_ROWS[0];
    for (size_t i = 0; i < reportRows; ++i) {
        writeReportRow(REPORT_ROWS[i]);
        printf(i + 1 < reportRows ? ",\n" : "\n");
    }
    printf("]}\n");
    return 0;
}
