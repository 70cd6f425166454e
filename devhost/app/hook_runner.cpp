#include "devhost/app/hook_runner.h"

#include <stdio.h>
#include <stdlib.h>

#include <mutex>

#include <cjson/cJSON.h>

#include "devhost/host/host_control.h"
#include "devhost/store/store_control.h"

namespace devhost
{

namespace
{

thread_local std::vector<std::string> traceLines;

void keepTraceLine(void *, const std::string &line)
{
    traceLines.push_back(line);
}

std::string printed(cJSON *object)
{
    char *text = cJSON_PrintUnformatted(object);
    std::string body = text != nullptr ? text : "{}";
    free(text);
    cJSON_Delete(object);
    return body;
}

HookOutcome failure(int status, const std::string &message)
{
    return {status, errorBody(message), message};
}

// The setter's two reply values. The module sends "30", the seconds the services may take to
// restart, and "reserv", a placeholder: both go to the client as they are, the first also as a
// number when it is one.
std::string setterBody(const Exchange &exchange, const CommitReport &commits)
{
    cJSON *body = cJSON_CreateObject();
    cJSON_AddBoolToObject(body, "ok", 1);
    cJSON *reply = cJSON_AddArrayToObject(body, "reply");
    cJSON_AddItemToArray(reply, cJSON_CreateString(exchange.setFirst.c_str()));
    cJSON_AddItemToArray(reply, cJSON_CreateString(exchange.setSecond.c_str()));
    const std::string &seconds = exchange.setFirst;
    if (!seconds.empty() && seconds.size() <= 9 &&
        seconds.find_first_not_of("0123456789") == std::string::npos)
        cJSON_AddNumberToObject(body, "restartSeconds", atoi(seconds.c_str()));
    // The module never looks at its commit's result, as on the router; the developer sees it
    // here. A setter that made no commit says nothing about one.
    if (commits.commits > 0)
        cJSON_AddBoolToObject(body, "committed", commits.failed == 0);
    if (commits.failed > 0)
        cJSON_AddStringToObject(body, "commitError", commits.firstError.c_str());
    return printed(body);
}

HookOutcome outcomeOf(const std::string &hook, const Exchange &exchange,
                      const CommitReport &commits)
{
    if (exchange.hasError)
        return failure(500, exchange.error);
    if (!exchange.faults.empty())
        return failure(500, hook + ": " + exchange.faults.front());
    if (exchange.result != 0)
        return failure(500, hook + " failed without a message");
    if (exchange.replyCount == 0)
        return failure(500, hook + " sent no reply");
    if (exchange.replyCount > 1)
        return failure(500, hook + " replied " + std::to_string(exchange.replyCount) + " times");
    if (exchange.replyKind == ReplyKind::SET)
        return {200, setterBody(exchange, commits), ""};
    return {200, exchange.replyText, ""};
}

} // namespace

HookRunner::HookRunner(bool trace)
{
    setStoreTraceHook(trace ? keepTraceLine : nullptr, nullptr);
}

bool HookRunner::isSetter(const std::string &hook)
{
    return hook.compare(0, 3, "set") == 0;
}

HookOutcome HookRunner::run(const std::string &hook, const Fields &fields)
{
    HookHandler handler = findHook(hook);
    if (handler == nullptr)
        return failure(404, "no hook named \"" + hook + "\"");
    Exchange exchange;
    exchange.fields = fields;
    takeCommitReport();
    if (isSetter(hook)) {
        std::unique_lock<std::shared_mutex> guard(storeUse_);
        runHookOnExchange(handler, exchange);
    } else {
        std::shared_lock<std::shared_mutex> guard(storeUse_);
        runHookOnExchange(handler, exchange);
    }
    CommitReport commits = takeCommitReport();
    if (commits.failed > 0)
        fprintf(stderr, "vlancfg-host: %s: commit failed, the store file is unchanged: %s\n",
                hook.c_str(), commits.firstError.c_str());
    return outcomeOf(hook, exchange, commits);
}

std::string HookRunner::settingsText()
{
    std::shared_lock<std::shared_mutex> guard(storeUse_);
    return currentSettingsText();
}

std::vector<std::string> takeTrace()
{
    std::vector<std::string> lines;
    lines.swap(traceLines);
    return lines;
}

std::string errorBody(const std::string &message)
{
    cJSON *body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "error", message.c_str());
    return printed(body);
}

} // namespace devhost
