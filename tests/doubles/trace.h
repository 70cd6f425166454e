// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// One ordered log of everything the module asks of the host, the store and the operating system,
// so a test can compare a handler's whole conversation with what the router expects. The store's
// and the host framework's calls come from the development host's stand-ins, kept as they happen
// and written out as text only when a test reads the log.
#pragma once

#include <string>
#include <vector>

struct StoreCall;

namespace doubles
{

void record(const std::string &event);
void recordStoreCall(const StoreCall &call);
const std::vector<std::string> &events();
// The events that start with one of the prefixes, in order ("get ", "set ", "commit" ...).
std::vector<std::string> eventsStartingWith(const std::vector<std::string> &prefixes);
void clearEvents();
// The store calls among the events, in order.
std::vector<StoreCall> storeCalls();

// Resets everything: the log, the host framework's registry and request, the store's items, table
// and controls, and the scripted wireless driver and process calls.
void resetAll();

} // namespace doubles
