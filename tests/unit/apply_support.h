// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the tests of the apply paths share: the store writes, the list the refresh writes, and
// stdout captured around one call.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/vlan_entry.h"
#include "tests/cases/setter_rows.h"
#include "tests/doubles/store_double.h"
#include "tests/doubles/trace.h"

namespace apply
{

// Everything but the field fetches and the store reads: what the setter changed and how the
// request ended.
inline std::vector<std::string> writesAndEnding()
{
    return doubles::eventsStartingWith({"set ", "commit", "fork", "sleep", "run_init_script",
                                        "_exit", "exit", "websSetCfgResponse", "websGetCfgResponse",
                                        "ERR_MSG"});
}

// The whole conversation but the table reads, which only the refresh makes and its own tests
// follow read by read.
inline std::vector<std::string> eventsWithoutTableReads()
{
    const std::string tableRead = "get MIB_VLAN_TBL (";
    std::vector<std::string> kept;
    for (const std::string &event : doubles::events())
        if (event.compare(0, tableRead.size(), tableRead) != 0)
            kept.push_back(event);
    return kept;
}

// The event of the refresh's write: port slots 0 to 16 at their defaults for opMode (the WAN
// slot 0 at 8 unless opMode is 1, the others at 9), changed by overrides; slots 17 to 23 at 0.
// ending: how the store answered.
inline std::string natPortVidWrite(int opMode, const std::map<int, int> &overrides = {},
                                   const char *ending = "ok")
{
    std::string event = "set MIB_HW_NAT_PORT_VID (3411) [";
    for (int slot = 0; slot < NAT_PORT_VID_SLOTS; ++slot) {
        int vid = slot >= 17 ? 0 : slot == 0 && opMode != 1 ? 8 : 9;
        auto found = overrides.find(slot);
        if (found != overrides.end())
            vid = found->second;
        event += (slot == 0 ? "" : " ") + std::to_string(vid);
    }
    return event + "] -> " + ending;
}

inline doubles::Record record(uint8_t forwardRule, uint16_t vid, uint32_t membermask,
                              uint32_t taggedmask)
{
    return doubles::toRecord({forwardRule, vid, 0, membermask, taggedmask});
}

// A case's description as a test name: letters and digits kept, every other run of characters
// one underscore.
inline std::string testName(const char *description)
{
    std::string name;
    for (const char *c = description; *c != '\0'; ++c) {
        bool keep =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (keep)
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Failure output names a row of a case table instead of dumping its bytes; in the row type's own
// namespace, where GoogleTest looks for it.
#define PRINTED_BY_ITS_NAME(Row)                                                                   \
    inline void PrintTo(const Row &row, std::ostream *out)                                         \
    {                                                                                              \
        *out << row.name;                                                                          \
    }

// The parameterised tests' name for a row of a case table: its description as a test name.
struct RowName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row> &info) const
    {
        return testName(info.param.name);
    }
};

// A shared table's lists as the tests compare them.
template <size_t LIMIT> std::vector<std::string> lines(const Texts<LIMIT> &list)
{
    std::vector<std::string> kept;
    for (const char *const *text = list.texts; *text != nullptr; ++text)
        kept.emplace_back(*text);
    return kept;
}

inline std::map<std::string, std::string> fields(const FieldList &list)
{
    std::map<std::string, std::string> kept;
    for (const char *const *text = list.texts; *text != nullptr; text += 2)
        kept[text[0]] = text[1];
    return kept;
}

inline std::vector<doubles::Record> records(const TextList &hexRecords)
{
    std::vector<doubles::Record> kept;
    for (const std::string &hex : lines(hexRecords)) {
        doubles::Record record{};
        if (!recordFromHex(hex.c_str(), record.data()))
            ADD_FAILURE() << "not a record: " << hex;
        kept.push_back(record);
    }
    return kept;
}

// A setter's expected calls with the restart child's fork after the commit, accepted or not,
// where the operating-system double records it; the target driver forks for real.
inline std::vector<std::string> withRestartFork(const std::vector<std::string> &writes)
{
    std::vector<std::string> kept;
    for (const std::string &line : writes) {
        kept.push_back(line);
        if (line.compare(0, 7, "commit ") == 0)
            kept.push_back("fork");
    }
    return kept;
}

// What call printed on stdout.
template <typename Call> std::string printedBy(Call call)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// The event lists one after another.
inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string> &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace apply
