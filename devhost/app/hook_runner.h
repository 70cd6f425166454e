// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Runs one hook for one request and turns what the handler did into an HTTP answer: a status and
// a JSON body. A setter is a series of store calls with no lock of its own, so setters run one at a
// time; getters only read and run side by side.
#pragma once

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "devhost/app/http_answer.h"
#include "devhost/app/request_fields.h"
#include "platform/host.h"

namespace devhost
{

// A hook as a request names it: its handler (null when no hook has the name) and whether it is a
// setter, decided once by its name.
struct Hook {
    std::string name;
    HookHandler handler = nullptr;
    bool setter = false;
};

class HookRunner
{
  public:
    // The hooks registered by now (module_init has run); with trace on, every store call a
    // request makes is kept for takeTrace.
    explicit HookRunner(bool trace);
    HookRunner(const HookRunner &) = delete;
    HookRunner &operator=(const HookRunner &) = delete;

    // The hook registered under exactly these bytes: none for any other name, one with a NUL or
    // a byte past a registered name's end included.
    Hook hookNamed(const std::string &name) const;

    // The body is a getter's reply text, the setter's result object, or {"error": ...}.
    HttpAnswer run(const Hook &hook, const Fields &fields);
    HttpAnswer run(const std::string &hook, const Fields &fields)
    {
        return run(hookNamed(hook), fields);
    }
    // The same, but only where it needs no wait: a getter while no setter holds the store. False,
    // with nothing run, for a setter or while one runs.
    bool runWithoutWaiting(const Hook &hook, const Fields &fields, HttpAnswer *answer);

    // The current settings, read between setters.
    std::string settingsText();

    // The hooks running at the moment, from any thread: what a stop left behind names.
    std::vector<std::string> runningHooks();

    // Hooks named set... change the store; every other hook only reads it.
    static bool isSetter(const std::string &hook);

  private:
    // With storeUse_ held as the hook needs it.
    HttpAnswer callHeld(const Hook &hook, const Fields &fields);

    std::shared_mutex storeUse_;
    std::mutex runningLock_;
    std::vector<std::string> running_;
    std::map<std::string, HookHandler> hooks_;
};

// The trace lines of the store calls this thread made since the last call.
std::vector<std::string> takeTrace();

} // namespace devhost
