// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The host web-configuration framework, as every stand-in of libtavolib.so keeps it: the hook
// registry, and the exchange of one request with its handler (the fields it reads, the replies
// and messages it sends). A handler runs on the thread that serves its request, so the exchange
// that thread serves is the one ERR_MSG reports into. No locks: libtavolib.so adds one around the
// registry; a single-threaded program links the core bare (tavolib_unlocked.cpp). What tests
// change in it is framework_core_setup.h; the calls it sees, framework_core_calls.h.
//
// C++, in plain functions over fixed-size storage, so that it builds and runs without a C++
// runtime.
#pragma once

#include <stddef.h>

#include "platform/framework.h"

// Registrations past this many are refused.
constexpr int HOST_HOOK_LIMIT = 32;

// A registration is refused for a null or empty name, a null handler, a name already taken, a
// full registry, or while a test refuses them all.
int hostCoreRegister(const char *name, HookHandler handler);
int hostHookCount();
// Registration position (from 0) to name and handler; null outside.
const char *hostHookName(int position);
HookHandler hostHookHandler(int position);
HookHandler hostFindHook(const char *name);

// One request field. The texts are the caller's and must stay valid during the handler call.
struct HostField {
    const char *name;
    const char *value;
};

enum HostReplyKind { HOST_REPLY_NONE = 0, HOST_REPLY_CONFIG = 1, HOST_REPLY_SET = 2 };

// Calls the framework could not accept, kept in HostExchange.faults in the order they came.
enum HostFault {
    HOST_FAULT_GET_VAR_OTHER_REQUEST = 0, // websGetVar with another request's handle
    HOST_FAULT_GET_CFG_OTHER_REQUEST,     // websGetCfgResponse with another request's handles
    HOST_FAULT_GET_CFG_NO_TEXT,
    HOST_FAULT_SET_CFG_OTHER_REQUEST,
    HOST_FAULT_SET_CFG_NO_TEXT,
    HOST_FAULT_REPLY_TOO_LONG, // a config reply past HOST_REPLY_LIMIT: cut, and counted
    HOST_FAULT_KINDS
};
// "websGetCfgResponse with the handles of another request", ...
const char *hostFaultText(int fault);

constexpr int HOST_REPLY_LIMIT = 65536;
constexpr int HOST_SET_TEXT_LIMIT = 64;
constexpr int HOST_MESSAGE_LIMIT = 128;
constexpr int HOST_MESSAGES_KEPT = 4;
constexpr int HOST_FAULTS_KEPT = 4;

// One request and all that its handler answered, from the HTTP side to the hook and back. The
// three handles the handler receives point into it, so a reply lands in the exchange it belongs
// to. hostExchangeInit readies it without zeroing it: the arrays are read only as far as their
// counts and lengths say.
struct HostExchange {
    const HostField *fields;
    int fieldCount;
    int replyKind; // HostReplyKind of the last reply
    int replyCount;
    char replyText[HOST_REPLY_LIMIT]; // the last websGetCfgResponse
    size_t replyLength;
    char setFirst[HOST_SET_TEXT_LIMIT]; // the last websSetCfgResponse
    char setSecond[HOST_SET_TEXT_LIMIT];
    int messageCount;                                      // ERR_MSG calls
    char messages[HOST_MESSAGES_KEPT][HOST_MESSAGE_LIMIT]; // the first ones, cut to fit
    int faultCount;                                        // calls refused
    int faults[HOST_FAULTS_KEPT];                          // the first ones, as HostFault
    int result;
};

void hostExchangeInit(HostExchange *exchange, const HostField *fields, int count);

// Calls handler for exchange on the calling thread; the result is also kept in the exchange.
int hostCallHook(HookHandler handler, HostExchange *exchange);
// Makes exchange the one this thread serves (null: none) and gives the one it served, for calling
// a handler's inner steps as a hook call would.
HostExchange *hostServe(HostExchange *exchange);
void *hostConnOf(HostExchange *exchange);
void *hostRequestOf(HostExchange *exchange);
void *hostReplyToOf(HostExchange *exchange);

// The framework calls on the exchange this thread serves.
const char *hostCoreGetVar(void *request, const char *name, const char *defaultValue);
int hostCoreGetCfgResponse(void *conn, void *replyTo, const char *text);
int hostCoreSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second);
int hostCoreErrMsg(const char *message);
// Counts the restart and runs the restart action, when one is set (0 otherwise).
int hostCoreRunInitScript(const char *which);
