// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The module's behaviour cases on a router's own C library, where there is no C++ runtime and so
// no GoogleTest: a table of cases per hook, run by a small driver (driver.cpp) against the
// stand-ins' cores, which are the target's libtavolib.so and libapmib.so. Written in the module's
// own C++: plain functions, fixed buffers, no exceptions, no library beyond libc.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "devhost/framework/framework_core_calls.h"
#include "devhost/framework/framework_core_setup.h"
#include "devhost/store/store_core_calls.h"
#include "devhost/store/store_core_setup.h"

struct DriverCase {
    const char *name;
    void (*run)(void);
};

struct DriverGroup {
    const char *name;
    const DriverCase *cases;
    size_t count;
};

#define DRIVER_GROUP(name, cases)                                                                  \
    {                                                                                              \
        name, cases, sizeof cases / sizeof cases[0]                                                \
    }

// One group per hook, and the record codec (each in its own *_cases.cpp).
extern const DriverGroup MODULE_INIT_CASES;
extern const DriverGroup GET_VLAN_CONFIG_CASES;
extern const DriverGroup GET_VLAN_8021Q_CONFIG_CASES;
extern const DriverGroup SET_VLAN_CONFIG_CASES;
extern const DriverGroup SET_VLAN_8021Q_CONFIG_CASES;
extern const DriverGroup GET_OTHER_CONFIG_CASES;
extern const DriverGroup RECORD_CODEC_CASES;

// A router that was never configured (the store's factory settings), with operation mode
// opMode, an empty conversation and no hooks registered.
void startRouter(int opMode);
// Appends one table record given as its 12 bytes in hex ("01 64 00 00 ...").
void addRecord(const char *hex);

// Calls the hook registered as name by module_init with the fields (name, value, name, value,
// ..., null) and returns its result; the exchange holds the replies.
int callRegisteredHook(const char *hook, const char *const *fields);
const HostExchange &exchange(void);

// The conversation so far, one line per store or framework call, in order; the store's as
// devhost/store/store_call_line.h writes them, the framework's as
// devhost/framework/framework_call_line.h:
//   get MIB_OP_MODE (192) -> 0      set MIB_VLAN_ENABLED (3413) 1 -> ok      commit 4 -> ok
//   get MIB_VLAN_ENABLED (3413) -> fail: injected fault
//   websGetVar vlanEnabled          websSetCfgResponse 30 reserv             ERR_MSG <message>
const char *conversation(void);
// The conversation's line of a read of an integer item, "get NAME (id) -> value" or, made to
// fail, "get NAME (id) -> fail: injected fault"; written into line, which it returns.
const char *intReadLine(char *line, size_t size, int id, bool failed, int value);
// The same without the reads (store gets and websGetVar): what the request changed and how it
// ended.
const char *writesAndEnding(void);

// Checks: a mismatch is reported with the case's name, the row's and the check's, and the case
// goes on. caseRow names the row of a case's table that the checks below are about.
void caseRow(const char *row);
void expectInt(const char *what, long actual, long expected);
void expectText(const char *what, const char *actual, const char *expected);
// Lines joined by newlines, for the conversations above.
void expectLines(const char *what, const char *actual, const char *const *expectedLines);
// The same against the writes among calls: every line but the store gets and websGetVar.
void expectWrites(const char *what, const char *actual, const char *const *calls);
// The table holds these records (hex, as addRecord takes them), in order.
void expectRecords(const char *what, const char *const *hexRecords);
