// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/framework/framework_core.h"

#include "devhost/framework/framework_core_calls.h"
#include "devhost/framework/framework_core_setup.h"

#include <string.h>

namespace
{

// Keeps one hook registry for the process and, for each thread, a pointer to the exchange it
// serves. hostCallHook sets that pointer, runs the handler with handles that are addresses inside
// the exchange, then puts the earlier pointer back. Calls that take handles compare them with the
// served exchange before they read a field or store a reply; a mismatch is counted as a fault
// there. An exchange must go through hostExchangeInit first, because its counts and lengths bound
// what may be read. Framework calls also pass through tell, which hands them to the observer.
struct Hook {
    const char *name; // the module's literal, which lives as long as the module
    HookHandler handler;
};

// Shared by all threads, unlike serving. All zero is a valid start: no hooks, registrations
// accepted, no restart action, no observer.
struct Core {
    Hook hooks[HOST_HOOK_LIMIT];
    int hookCount;
    bool refuseRegistrations;
    int runInitScriptCount;
    HostRestartAction restartAction;
    HostObserver observer;
    void *observerContext;
};

// Zero-initialised static storage: no constructor runs at load.
Core core;

// A handler runs synchronously on the thread that serves its request.
thread_local HostExchange *serving = nullptr;

// Indexed by HostFault, so the order must follow the enum. A kind added there without a text here
// still compiles and leaves a null entry.
constexpr const char *FAULT_TEXTS[HOST_FAULT_KINDS] = {
    "websGetVar with the handle of another request",
    "websGetCfgResponse with the handles of another request",
    "websGetCfgResponse without a text",
    "websSetCfgResponse with the handles of another request",
    "websSetCfgResponse without a text",
    "websGetCfgResponse with a reply too long for the host",
};

void tell(int kind, const char *name, const char *text, const char *second, bool handlesOk,
          int result)
{
    if (core.observer == nullptr)
        return;
    HostCall call = {kind, name, text, second, handlesOk ? 1 : 0, result};
    core.observer(core.observerContext, &call);
}

void noteFault(HostExchange *exchange, int fault)
{
    if (exchange->faultCount < HOST_FAULTS_KEPT)
        exchange->faults[exchange->faultCount] = fault;
    // Counts on past the kept entries: after six faults faults holds the first four and faultCount
    // is 6, so a reader must stop at HOST_FAULTS_KEPT.
    ++exchange->faultCount;
}

// By hand rather than strcmp, which a fuzzer's runtime intercepts and records at every call: a
// request's field lookups are the bulk of a handler's calls.
bool sameText(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // True only when both texts ended together: "vlan" against "vlanId" stops at the terminator
    // and 'I', which differ.
    return *a == *b;
}

// Copies text into a buffer of size bytes, cut to fit; false when it was cut.
bool copyCut(char *to, size_t size, const char *text)
{
    size_t length = strlen(text);
    // Strictly less, to leave room for the terminator: a 64-byte buffer takes 63 characters whole
    // and cuts 64 to 63.
    bool fits = length < size;
    if (!fits)
        length = size - 1;
    memcpy(to, text, length);
    to[length] = '\0';
    return fits;
}

// The exchange a reply belongs to: the one this thread serves, when the handles are its own and
// there is a text; else the misuse is counted and there is none.
HostExchange *replyTarget(void *conn, void *replyTo, bool hasText, int otherRequest, int noText)
{
    HostExchange *exchange = serving;
    // Without a served exchange there is nowhere to count a fault; the caller's -1 is the only
    // sign.
    if (exchange == nullptr)
        return nullptr;
    if (conn != hostConnOf(exchange) || replyTo != hostReplyToOf(exchange)) {
        noteFault(exchange, otherRequest);
        return nullptr;
    }
    // Checked after the handles, so a call wrong in both ways counts as one fault, that of the
    // other request.
    if (!hasText) {
        noteFault(exchange, noText);
        return nullptr;
    }
    ++exchange->replyCount;
    return exchange;
}

// Kept apart from replyTarget's answer: a reply with the right handles but no text fails, yet the
// observer must not see its handles as wrong.
bool handlesOfServed(void *conn, void *replyTo)
{
    return serving != nullptr && conn == hostConnOf(serving) && replyTo == hostReplyToOf(serving);
}

} // namespace

int hostCoreRegister(const char *name, HookHandler handler)
{
    bool refused = core.refuseRegistrations || name == nullptr || *name == '\0' ||
                   handler == nullptr || core.hookCount >= HOST_HOOK_LIMIT ||
                   hostFindHook(name) != nullptr;
    if (!refused)
        core.hooks[core.hookCount++] = {name, handler};
    int result = refused ? -1 : 0;
    tell(HOST_CALL_REGISTER, name, nullptr, nullptr, true, result);
    return result;
}

int hostHookCount(void)
{
    return core.hookCount;
}

const char *hostHookName(int position)
{
    return position >= 0 && position < core.hookCount ? core.hooks[position].name : nullptr;
}

HookHandler hostHookHandler(int position)
{
    return position >= 0 && position < core.hookCount ? core.hooks[position].handler : nullptr;
}

HookHandler hostFindHook(const char *name)
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < core.hookCount; ++i)
        if (sameText(core.hooks[i].name, name))
            return core.hooks[i].handler;
    return nullptr;
}

void hostClearHooks(void)
{
    // The old entries stay in the array but out of reach, since lookups stop at hookCount; the
    // next registration takes position 0.
    core.hookCount = 0;
}

void hostRefuseRegistrations(int refuse)
{
    core.refuseRegistrations = refuse != 0;
}

const char *hostFaultText(int fault)
{
    return fault >= 0 && fault < HOST_FAULT_KINDS ? FAULT_TEXTS[fault] : "";
}

void hostExchangeInit(HostExchange *exchange, const HostField *fields, int count)
{
    // Only the parts that hold a state; the reply buffer is written before it is read.
    exchange->fields = fields;
    exchange->fieldCount = count;
    exchange->replyKind = HOST_REPLY_NONE;
    exchange->replyCount = 0;
    exchange->replyText[0] = '\0';
    exchange->replyLength = 0;
    exchange->setFirst[0] = '\0';
    exchange->setSecond[0] = '\0';
    exchange->messageCount = 0;
    exchange->faultCount = 0;
    exchange->result = 0;
}

int hostCallHook(HookHandler handler, HostExchange *exchange)
{
    // The outer exchange is kept so that a hook called from within another handler hands the
    // thread back to that handler's request.
    HostExchange *outer = hostServe(exchange);
    exchange->result =
        handler(hostConnOf(exchange), hostRequestOf(exchange), hostReplyToOf(exchange));
    hostServe(outer);
    return exchange->result;
}

HostExchange *hostServe(HostExchange *exchange)
{
    HostExchange *outer = serving;
    serving = exchange;
    return outer;
}

void *hostConnOf(HostExchange *exchange)
{
    return exchange;
}

void *hostRequestOf(HostExchange *exchange)
{
    // fields is the first member, so this address equals the one hostConnOf gives; the reply
    // handle's differs.
    return &exchange->fields;
}

void *hostReplyToOf(HostExchange *exchange)
{
    return exchange->replyText;
}

const char *hostCoreGetVar(void *request, const char *name, const char *defaultValue)
{
    const char *fallback = defaultValue != nullptr ? defaultValue : "";
    HostExchange *exchange = serving;
    bool ours = exchange != nullptr && request == hostRequestOf(exchange);
    const char *found = fallback;
    if (exchange != nullptr && !ours)
        noteFault(exchange, HOST_FAULT_GET_VAR_OTHER_REQUEST);
    if (ours && name != nullptr)
        for (int i = 0; i < exchange->fieldCount; ++i)
            if (sameText(exchange->fields[i].name, name)) {
                // The first field of that name wins, and an empty value is returned as it is; the
                // default serves only when no field matches.
                found = exchange->fields[i].value;
                break;
            }
    tell(HOST_CALL_GET_VAR, name, found, nullptr, ours, 0);
    return found;
}

int hostCoreGetCfgResponse(void *conn, void *replyTo, const char *text)
{
    bool handlesOk = handlesOfServed(conn, replyTo);
    HostExchange *exchange =
        replyTarget(conn, replyTo, text != nullptr, HOST_FAULT_GET_CFG_OTHER_REQUEST,
                    HOST_FAULT_GET_CFG_NO_TEXT);
    if (exchange != nullptr) {
        exchange->replyKind = HOST_REPLY_CONFIG;
        // A text of 65536 bytes is cut to 65535 and counted as a fault, but the call still
        // succeeds with 0.
        if (!copyCut(exchange->replyText, sizeof exchange->replyText, text))
            noteFault(exchange, HOST_FAULT_REPLY_TOO_LONG);
        exchange->replyLength = strlen(exchange->replyText);
    }
    int result = exchange != nullptr ? 0 : -1;
    // The observer gets the caller's whole text, not the cut copy.
    tell(HOST_CALL_GET_CFG_RESPONSE, nullptr, text, nullptr, handlesOk, result);
    return result;
}

int hostCoreSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second)
{
    bool handlesOk = handlesOfServed(conn, replyTo);
    HostExchange *exchange =
        replyTarget(conn, replyTo, first != nullptr && second != nullptr,
                    HOST_FAULT_SET_CFG_OTHER_REQUEST, HOST_FAULT_SET_CFG_NO_TEXT);
    if (exchange != nullptr) {
        // An earlier config reply stays in replyText, so replyKind must be read first to know
        // which texts are the last answer.
        exchange->replyKind = HOST_REPLY_SET;
        // Cut without a fault, unlike a config reply.
        copyCut(exchange->setFirst, sizeof exchange->setFirst, first);
        copyCut(exchange->setSecond, sizeof exchange->setSecond, second);
    }
    int result = exchange != nullptr ? 0 : -1;
    tell(HOST_CALL_SET_CFG_RESPONSE, nullptr, first, second, handlesOk, result);
    return result;
}

int hostCoreErrMsg(const char *message)
{
    HostExchange *exchange = serving;
    const char *text = message != nullptr ? message : "";
    if (exchange != nullptr) {
        if (exchange->messageCount < HOST_MESSAGES_KEPT)
            copyCut(exchange->messages[exchange->messageCount], HOST_MESSAGE_LIMIT, text);
        ++exchange->messageCount;
    }
    int result = exchange != nullptr ? 0 : -1;
    // ERR_MSG takes no handles, so handlesOk here says whether the thread serves an exchange at
    // all.
    tell(HOST_CALL_ERR_MSG, nullptr, text, nullptr, exchange != nullptr, result);
    return result;
}

int hostCoreRunInitScript(const char *which)
{
    const char *argument = which != nullptr ? which : "";
    // Counted with or without an action. A call in a forked child raises only the child's copy.
    ++core.runInitScriptCount;
    // Told before the action runs, so the observer sees result 0 whatever the action returns.
    tell(HOST_CALL_RUN_INIT_SCRIPT, nullptr, argument, nullptr, true, 0);
    return core.restartAction != nullptr ? core.restartAction(argument) : 0;
}

void hostSetRestartAction(HostRestartAction action)
{
    core.restartAction = action;
}

int hostRunInitScriptCount(void)
{
    return core.runInitScriptCount;
}

void hostSetObserver(HostObserver observer, void *context)
{
    // The observer runs on the thread that makes the call, so one used by several threads must
    // guard its own context. Null turns it off.
    core.observer = observer;
    core.observerContext = context;
}

void hostReset(void)
{
    // serving is not touched, so an exchange being served stays so.
    core.hookCount = 0;
    core.refuseRegistrations = false;
    core.runInitScriptCount = 0;
    core.restartAction = nullptr;
}
