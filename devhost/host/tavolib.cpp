// The development host framework: the hook registry, request fields and replies. A handler runs
// synchronously on the thread that serves its request, so the exchange that thread serves is the
// one ERR_MSG reports into.
#include <mutex>

#include "devhost/host/host_control.h"

namespace devhost
{

namespace
{

struct Registry {
    std::mutex lock;
    std::vector<RegisteredHook> hooks;
};

// Built on first use and never destroyed (see the store): no static constructors or destructors.
Registry &registry()
{
    static Registry *hooks = new Registry();
    return *hooks;
}

thread_local Exchange *serving = nullptr;

void *connOf(Exchange &exchange)
{
    return &exchange;
}

void *requestOf(Exchange &exchange)
{
    return &exchange.fields;
}

void *replyToOf(Exchange &exchange)
{
    return &exchange.replyText;
}

// The exchange a reply names, when it is the one this thread serves; else the misuse is noted.
Exchange *replyTarget(void *conn, void *replyTo, const char *text, const char *function)
{
    Exchange *exchange = serving;
    if (exchange == nullptr)
        return nullptr;
    if (conn != connOf(*exchange) || replyTo != replyToOf(*exchange)) {
        exchange->faults.push_back(std::string(function) + " with the handles of another request");
        return nullptr;
    }
    if (text == nullptr) {
        exchange->faults.push_back(std::string(function) + " without a text");
        return nullptr;
    }
    ++exchange->replyCount;
    return exchange;
}

} // namespace

std::vector<RegisteredHook> registeredHooks()
{
    std::lock_guard<std::mutex> guard(registry().lock);
    return registry().hooks;
}

HookHandler findHook(const std::string &name)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    for (const RegisteredHook &hook : registry().hooks)
        if (hook.name == name)
            return hook.handler;
    return nullptr;
}

void clearHooks()
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().hooks.clear();
}

int callHook(HookHandler handler, Exchange &exchange)
{
    Exchange *outer = serving;
    serving = &exchange;
    exchange.result = handler(connOf(exchange), requestOf(exchange), replyToOf(exchange));
    serving = outer;
    return exchange.result;
}

} // namespace devhost

using namespace devhost;

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    if (name == nullptr || *name == '\0' || handler == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(registry().lock);
    for (const RegisteredHook &hook : registry().hooks)
        if (hook.name == name)
            return -1;
    registry().hooks.push_back({name, handler});
    return 0;
}

const char *websGetVar(void *request, const char *name, const char *defaultValue)
{
    const char *fallback = defaultValue != nullptr ? defaultValue : "";
    Exchange *exchange = serving;
    if (exchange == nullptr || name == nullptr)
        return fallback;
    if (request != requestOf(*exchange)) {
        exchange->faults.push_back("websGetVar with the handle of another request");
        return fallback;
    }
    // std::map keeps its strings in place: the text stays valid for the whole handler call.
    auto field = exchange->fields.find(name);
    return field != exchange->fields.end() ? field->second.c_str() : fallback;
}

int websGetCfgResponse(void *conn, void *replyTo, const char *text)
{
    Exchange *exchange = replyTarget(conn, replyTo, text, "websGetCfgResponse");
    if (exchange == nullptr)
        return -1;
    exchange->replyKind = ReplyKind::CONFIG;
    exchange->replyText = text;
    return 0;
}

int websSetCfgResponse(void *conn, void *replyTo, const char *first, const char *second)
{
    Exchange *exchange =
        replyTarget(conn, replyTo, second != nullptr ? first : nullptr, "websSetCfgResponse");
    if (exchange == nullptr)
        return -1;
    exchange->replyKind = ReplyKind::SET;
    exchange->setFirst = first;
    exchange->setSecond = second;
    return 0;
}

int ERR_MSG(const char *message)
{
    Exchange *exchange = serving;
    if (exchange == nullptr)
        return -1;
    if (!exchange->hasError) {
        exchange->hasError = true;
        exchange->error = message != nullptr ? message : "";
    }
    return 0;
}

} // extern "C"
