// One ordered log of everything the module asks of the host, the store and the operating system,
// so a test can compare a handler's whole conversation with what the router expects.
#pragma once

#include <string>
#include <vector>

namespace doubles
{

void record(const std::string &event);
const std::vector<std::string> &events();
// The events that start with one of the prefixes, in order ("get ", "set ", "commit" ...).
std::vector<std::string> eventsStartingWith(const std::vector<std::string> &prefixes);
void clearEvents();

// Resets every double: the log, the host's request and replies, the store's items and table,
// every injected failure, and the scripted wireless driver and process calls.
void resetAll();

} // namespace doubles
