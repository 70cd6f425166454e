// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/hook_runner.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <cjson/cJSON.h>

#include "devhost/app/host_output.h"
#include "devhost/host/host_control.h"
#include "devhost/host/host_core.h"
#include "devhost/store/store_control.h"

namespace devhost
{

namespace
{

// Finds a hook by name, runs its handler while holding the store, and turns what the handler left
// in the exchange into an HTTP answer. run and runWithoutWaiting choose between a shared and an
// exclusive hold, and both hand over to callHeld, which makes the call and collects the commit
// report. Trace lines gather in this per-thread list, so takeTrace has to be called on the thread
// that ran the hook, before that thread runs another, or the lines of two requests mix.
thread_local std::vector<std::string> traceLines;

void keepTraceLine(void *, const std::string &line)
{
    traceLines.push_back(line);
}

// The setter's two reply values. The module sends "30", the seconds the services may take to
// restart, and "reserv", a placeholder: both go to the client as they are, the first also as a
// number when it is one.
std::string setterBody(const HostExchange &exchange, const CommitReport &commits)
{
    cJSON *body = cJSON_CreateObject();
    cJSON_AddBoolToObject(body, "ok", 1);
    cJSON *reply = cJSON_AddArrayToObject(body, "reply");
    cJSON_AddItemToArray(reply, cJSON_CreateString(exchange.setFirst));
    cJSON_AddItemToArray(reply, cJSON_CreateString(exchange.setSecond));
    const std::string seconds = exchange.setFirst;
    // Nine digits at most keep the value within an int: 999999999 still fits. "30" adds
    // restartSeconds 30, while "", "-5" and "1.5" add no number.
    if (!seconds.empty() && seconds.size() <= 9 &&
        seconds.find_first_not_of("0123456789") == std::string::npos)
        cJSON_AddNumberToObject(body, "restartSeconds", atoi(seconds.c_str()));
    // The module never looks at its commit's result, as on the router; the developer sees it
    // here. A setter that made no commit says nothing about one.
    if (commits.commits > 0)
        cJSON_AddBoolToObject(body, "committed", commits.failed == 0);
    if (commits.failed > 0)
        cJSON_AddStringToObject(body, "commitError", commits.firstError.c_str());
    return printedJson(body);
}

// The first check that matches decides, so a handler that left a message and also returned
// non-zero is answered with its message. A 200 needs no message, no fault, result 0 and exactly
// one reply. A failed commit does not change the status; it shows in the setter's body.
HttpAnswer answerOf(const std::string &hook, const HostExchange &exchange,
                    const CommitReport &commits)
{
    if (exchange.messageCount > 0)
        return errorAnswer(500, exchange.messages[0]);
    if (exchange.faultCount > 0)
        return errorAnswer(500, hook + ": " + hostFaultText(exchange.faults[0]));
    if (exchange.result != 0)
        return errorAnswer(500, hook + " failed without a message");
    if (exchange.replyCount == 0)
        return errorAnswer(500, hook + " sent no reply");
    if (exchange.replyCount > 1)
        return errorAnswer(500,
                           hook + " replied " + std::to_string(exchange.replyCount) + " times");
    HttpAnswer answer;
    answer.body = exchange.replyKind == HOST_REPLY_SET
                      ? setterBody(exchange, commits)
                      : std::string(exchange.replyText, exchange.replyLength);
    return answer;
}

HttpAnswer noSuchHook(const std::string &hook)
{
    return errorAnswer(404, "no hook named \"" + hook + "\"");
}

} // namespace

HookRunner::HookRunner(bool trace)
{
    setStoreTraceHook(trace ? keepTraceLine : nullptr, nullptr);
    // If two registrations share a name, the later one in the list replaces the earlier.
    for (const RegisteredHook &hook : hooksByRegistration())
        hooks_[hook.name] = hook.handler;
}

Hook HookRunner::hookNamed(const std::string &name) const
{
    // The map is filled in the constructor and not changed afterwards, so threads look names up
    // without a lock.
    auto found = hooks_.find(name);
    return {name, found == hooks_.end() ? nullptr : found->second, isSetter(name)};
}

bool HookRunner::isSetter(const std::string &hook)
{
    // The prefix alone decides: "setup" would count as a setter, "Set" would not. A name shorter
    // than three bytes compares unequal and does not throw.
    return hook.compare(0, 3, "set") == 0;
}

HttpAnswer HookRunner::run(const Hook &hook, const Fields &fields)
{
    // Tested before the lock is taken, so a request for an unknown name does not wait behind a
    // setter.
    if (hook.handler == nullptr)
        return noSuchHook(hook.name);
    if (hook.setter) {
        std::unique_lock<std::shared_mutex> guard(storeUse_);
        return callHeld(hook, fields);
    }
    std::shared_lock<std::shared_mutex> guard(storeUse_);
    return callHeld(hook, fields);
}

bool HookRunner::runWithoutWaiting(const Hook &hook, const Fields &fields, HttpAnswer *answer)
{
    // This comes before the null check, so an unknown name such as "setNothing" returns false here
    // and gets its 404 from run.
    if (hook.setter)
        return false;
    if (hook.handler == nullptr) {
        *answer = noSuchHook(hook.name);
        return true;
    }
    // Tries once and does not block. On failure the answer is left untouched and the caller has to
    // go through run.
    std::shared_lock<std::shared_mutex> guard(storeUse_, std::try_to_lock);
    if (!guard.owns_lock())
        return false;
    *answer = callHeld(hook, fields);
    return true;
}

HttpAnswer HookRunner::callHeld(const Hook &hook, const Fields &fields)
{
    std::vector<HostField> request;
    request.reserve(fields.size());
    for (const auto &field : fields)
        request.push_back({field.first.c_str(), field.second.c_str()});
    // Too large for a serving thread's stack, and left unzeroed: hostExchangeInit sets what is
    // read.
    std::unique_ptr<HostExchange> exchange(new HostExchange);
    hostExchangeInit(exchange.get(), request.data(), static_cast<int>(request.size()));
    // Discards what this thread may have left from before, so the report taken after the call
    // tells of this hook alone.
    takeCommitReport();
    {
        // Held just for the change to the list, not during the hook, so runningHooks can answer
        // while a hook is stuck.
        std::lock_guard<std::mutex> guard(runningLock_);
        running_.push_back(hook.name);
    }
    hostCallHook(hook.handler, exchange.get());
    {
        std::lock_guard<std::mutex> guard(runningLock_);
        // Getters run side by side, so the list may hold one name several times. Erasing a single
        // match is enough, since equal names are interchangeable.
        running_.erase(std::find(running_.begin(), running_.end(), hook.name));
    }
    // What the module printed for this request joins the request's own lines (host_output.h).
    fflush(stdout);
    CommitReport commits = takeCommitReport();
    // The client may still get a 200 here, so the failure is logged as well. addOutput only
    // gathers the line; it goes out when this thread flushes its block.
    if (commits.failed > 0)
        addOutput(STDERR_FILENO,
                  "vlancfg-host: " + hook.name +
                      ": commit failed, the store file is unchanged: " + commits.firstError + "\n");
    return answerOf(hook.name, *exchange, commits);
}

std::string HookRunner::settingsText()
{
    std::shared_lock<std::shared_mutex> guard(storeUse_);
    return currentSettingsText();
}

std::vector<std::string> HookRunner::runningHooks()
{
    std::lock_guard<std::mutex> guard(runningLock_);
    return running_;
}

std::vector<std::string> takeTrace()
{
    std::vector<std::string> lines;
    // The swap leaves this thread's list empty, so a second call straight after returns nothing.
    lines.swap(traceLines);
    return lines;
}

} // namespace devhost
