// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host framework, libtavolib.so: the host framework core with a lock around its
// registry; the request's calls are framework_calls.cpp. A handler runs synchronously on the thread
// that serves its request (hostCallHook), so the exchange that thread serves is the one ERR_MSG
// reports into.
#include <mutex>

#include "devhost/framework/framework_core.h"
#include "devhost/framework/framework_core_setup.h"
#include "devhost/framework/tavolib_control.h"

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

void clearHooks()
{
    std::lock_guard<std::mutex> guard(registryLock());
    hostClearHooks();
}

} // namespace devhost

extern "C" {

int tavo_hook_register(const char *name, HookHandler handler)
{
    std::lock_guard<std::mutex> guard(devhost::registryLock());
    return hostCoreRegister(name, handler);
}

} // extern "C"
