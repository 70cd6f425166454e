// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the module's fuzz targets share: the in-memory store and host framework set up for one
// run, the fuzzer's choices of operation mode and request fields, and the store calls and replies
// of the run, kept as they happen (structured, never formatted).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "devhost/framework/framework_core.h"
#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"
#include "fuzz/fuzz_input.h"
#include "platform/vlan_entry.h"

namespace fuzz
{

// The fields of one request, each name at most once, kept without a heap allocation: the
// fuzzer runs thousands of requests a second.
class Request
{
  public:
    // The name must outlive the request; the value is copied.
    void set(const char *name, const char *value, size_t length);
    void set(const char *name, const char *value);
    // Null when the request lacks the field.
    const char *find(const char *name) const;
    // Calls handler with these fields; the exchange holds what it answered.
    int call(HookHandler handler);

  private:
    static constexpr int FIELD_LIMIT = 80;
    static constexpr size_t TEXT_LIMIT = 8192;
    HostField fields_[FIELD_LIMIT];
    int count_ = 0;
    char texts_[TEXT_LIMIT];
    size_t used_ = 0;
};

// What the handler answered in the last Request::call.
const HostExchange &exchange();

// The store emptied with no controls, the run's records cleared, the module's stdout dropped.
void startRun();

// 0, 1 and 2 (the three kinds of mode), -1, the extremes, or any 32-bit value.
int chooseOpMode(FuzzInput &in);

// Sets the field name to a fuzzed text, or leaves it out of the request: the empty text, texts on
// which atoi and a first-character test disagree (blanks, signs, trailing letters, values past 16
// and 32 bits), or raw bytes. The name must outlive the request.
void chooseField(FuzzInput &in, Request &request, const char *name);

// Makes up to `most` store calls, numbered from 1, fail.
void chooseFailingCalls(FuzzInput &in, int most);

// Every write the module tried in this run, in order, refused ones included.
const std::vector<StoreCall> &storeWrites();
// Of them, the writes of one item.
std::vector<const StoreCall *> writesOf(int id);
// The value of an integer write.
int writtenInt(const StoreCall &call);
// Every record the module tried to append, in order, failed appends included.
std::vector<VlanEntry> appendedEntries();
// Every MIB_HW_NAT_PORT_VID list the module tried to write, slot by slot.
std::vector<std::vector<uint16_t>> natPortVidWrites();
// Table reads the store refused, and commits tried.
int refusedTableReads();
int commitsTried();
// Restart children the module asked for (fork is played as the parent; no child starts).
int forks();

// Drops the records so far and counts store calls afresh from 1.
void restartRecords();

// How every setter run must end: 0 after one reply "30 reserv", one commit and one fork; or -1
// after exactly one message that expectedMessage accepts, with no reply, commit or fork.
void checkSetterEnding(int result, bool (*expectedMessage)(const char *message));

// A JSON array of objects whose members are all strings, the first one the 7-member header.
bool isWellFormedReport(const char *text, size_t length);

} // namespace fuzz
