// The development host framework, libtavolib.so: the host framework core with a lock around its
// registry, and exchanges kept in the host's own types; the request's calls are host_calls.cpp. A
// handler runs synchronously on the thread that serves its request, so the exchange that thread
// serves is the one ERR_MSG reports into.
#include <memory>
#include <mutex>

#include "devhost/host/host_control.h"
#include "devhost/host/host_core.h"
#include "devhost/host/host_core_controls.h"

namespace devhost
{

namespace
{

// Registrations come from module_init, lookups from every serving thread.
std::mutex &registryLock()
{
    // Built on first use and never destroyed (see the store): no static constructors or
    // destructors.
    static std::mutex *lock = new std::mutex();
    return *lock;
}

} // namespace

std::vector<RegisteredHook> hooksByRegistration()
{
    std::lock_guard<std::mutex> guard(registryLock());
    std::vector<RegisteredHook> hooks;
    for (int i = 0; i < hostHookCount(); ++i)
        hooks.push_back({hostHookName(i), hostHookHandler(i)});
    return hooks;
}

HookHandler findHook(const std::string &name)
{
    std::lock_guard<std::mutex> guard(registryLock());
    return hostFindHook(name.c_str());
}

void clearHooks()
{
    std::lock_guard<std::mutex> guard(registryLock());
    hostClearHooks();
}

int runHookOnExchange(HookHandler handler, Exchange &exchange)
{
    std::vector<HostField> fields;
    for (const auto &field : exchange.fields)
        fields.push_back({field.first.c_str(), field.second.c_str()});
    // Too large for a serving thread's stack.
    auto served = std::make_unique<HostExchange>();
    hostExchangeInit(served.get(), fields.data(), static_cast<int>(fields.size()));
    exchange.result = hostCallHook(handler, served.get());
    exchange.replyKind = served->replyKind == HOST_REPLY_SET      ? ReplyKind::SET
                         : served->replyKind == HOST_REPLY_CONFIG ? ReplyKind::CONFIG
                                                                  : ReplyKind::NONE;
    exchange.replyCount = served->replyCount;
    exchange.replyText.assign(served->replyText, served->replyLength);
    exchange.setFirst = served->setFirst;
    exchange.setSecond = served->setSecond;
    exchange.hasError = served->messageCount > 0;
    exchange.error = exchange.hasError ? served->messages[0] : "";
    exchange.faults.clear();
    for (int i = 0; i < served->faultCount && i < HOST_FAULTS_KEPT; ++i)
        exchange.faults.push_back(hostFaultText(served->faults[i]));
    return exchange.result;
}

} // namespace devhost

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    std::lock_guard<std::mutex> guard(devhost::registryLock());
    return hostCoreRegister(name, handler);
}

} // extern "C"
