// What the module's fuzz targets share: the doubles set up for one run, the fuzzer's choices of
// operation mode and request fields, and the store writes and the report read back.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/vlan_entry.h"

namespace fuzz
{

using Fields = std::map<std::string, std::string>;

// Every double reset, the module's stdout lines dropped.
void startRun();

// 0, 1 and 2 (the three kinds of mode), -1, the extremes, or any 32-bit value.
int chooseOpMode(FuzzInput &in);

// Sets fields[name] to a fuzzed text, or leaves the field out of the request: the empty text,
// texts on which atoi and a first-character test disagree (blanks, signs, trailing letters,
// values past 16 and 32 bits), or raw bytes.
void chooseField(FuzzInput &in, Fields &fields, const std::string &name);

// Makes up to `most` store calls, numbered from 1, fail.
void chooseFailingCalls(FuzzInput &in, int most);

// Every record the module tried to append in this run, in order, failed appends included.
std::vector<VlanEntry> appendedEntries();
// Every MIB_HW_NAT_PORT_VID list the module tried to write.
std::vector<std::vector<unsigned long>> natPortVidWrites();
// How many logged events start with prefix.
int eventsWith(const std::string &prefix);

// How every setter run must end: 0 after one reply "30 reserv", one commit and one fork; or -1
// after exactly one message that expectedMessage accepts, with no reply, commit or fork.
void checkSetterEnding(int result, bool (*expectedMessage)(const std::string &message));
// How many of them the store refused.
int failedEventsWith(const std::string &prefix);

// A JSON array of objects whose members are all strings, the first one the 7-member header.
bool isWellFormedReport(const std::string &text);

} // namespace fuzz
