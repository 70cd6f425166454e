// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/doubles/trace.h"

#include "devhost/store/store_core.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/os_double.h"
#include "tests/doubles/store_double.h"

namespace doubles
{

namespace
{

// fromStore tells which member counts: call when true, text when false.
struct Event {
    bool fromStore;
    StoreCall call;
    std::string text;
};

struct Log {
    std::vector<Event> entries;
    std::vector<std::string> texts; // entries written out, up to texts.size()
};

Log &log()
{
    static Log entries;
    return entries;
}

} // namespace

void record(const std::string &event)
{
    log().entries.push_back({false, {}, event});
}

void recordStoreCall(const StoreCall &call)
{
    log().entries.push_back({true, call, {}});
}

const std::vector<std::string> &events()
{
    Log &l = log();
    // Writes out only what was added since the last read: with 5 entries and 3 texts, the fourth
    // and fifth. The returned reference shows later events only after another call.
    for (size_t i = l.texts.size(); i < l.entries.size(); ++i)
        l.texts.push_back(l.entries[i].fromStore ? storeEventText(l.entries[i].call)
                                                 : l.entries[i].text);
    return l.texts;
}

std::vector<std::string> eventsStartingWith(const std::vector<std::string> &prefixes)
{
    std::vector<std::string> kept;
    for (const std::string &event : events())
        for (const std::string &prefix : prefixes)
            if (event.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(event);
                // Keeps an event once even when several prefixes match it.
                break;
            }
    return kept;
}

std::vector<StoreCall> storeCalls()
{
    std::vector<StoreCall> calls;
    for (const Event &event : log().entries)
        if (event.fromStore)
            calls.push_back(event.call);
    return calls;
}

void clearEvents()
{
    log().entries.clear();
    // Both lists must go together; leftover texts would make events() skip as many new entries.
    log().texts.clear();
}

void resetAll()
{
    clearEvents();
    resetHost();
    emptyStore();
    resetOs();
}

} // namespace doubles
