// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development configuration store, libapmib.so: the in-memory store behind a lock, so that
// the host's threads can call it, and commits to the store file.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "devhost/common/files.h"
#include "devhost/store/atomic_file.h"
#include "devhost/store/store_call_line.h"
#include "devhost/store/store_control.h"
#include "devhost/store/store_core.h"
#include "devhost/store/store_core_controls.h"
#include "devhost/store/store_format.h"
#include "platform/store.h"

namespace devhost
{

namespace
{

struct StoreFile {
    std::mutex lock;       // the in-memory store and path
    std::mutex commitLock; // commits reach the file one at a time, in order
    std::string path;      // empty: no file, commits stay in memory
    WriteGate gate;        // the commits' writes, which the host's end may abandon
    std::atomic<StoreTraceHook> traceHook{nullptr};
    std::atomic<void *> traceContext{nullptr};
};

// Built on first use, never destroyed: at the host's exit another thread may still hold it. (A
// restart child ends with _exit and runs no destructor.)
StoreFile &file()
{
    static StoreFile *store = new StoreFile();
    return *store;
}

// The commits of the request this thread serves. Plain storage: no destructor to run in a
// restart child forked from the thread.
struct ThreadCommits {
    int commits;
    int failed;
    char firstError[512];
};
thread_local ThreadCommits threadCommits;

void noteCommit(const StoreCall &call, const std::string &error)
{
    ThreadCommits &noted = threadCommits;
    ++noted.commits;
    if (call.result != 0)
        return;
    if (noted.failed++ == 0)
        storeFailureText(&call, error.c_str(), noted.firstError, sizeof noted.firstError);
}

// Ends a store call: kept by the store, told to the trace hook, the caller's result returned.
int finish(const StoreCall &call, const std::string &commitNote = "")
{
    {
        std::lock_guard<std::mutex> guard(file().lock);
        storeCoreKeep(&call);
    }
    StoreTraceHook hook = file().traceHook.load();
    if (hook != nullptr) {
        std::string line(storeCallLine(&call, commitNote.c_str(), nullptr, 0), '\0');
        storeCallLine(&call, commitNote.c_str(), &line[0], line.size() + 1);
        hook(file().traceContext.load(), line);
    }
    return call.result;
}

bool folderTakesCommits(const std::string &path, std::string *error)
{
    std::string folder = folderOf(path);
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    *error = path + ": cannot commit there: folder " + folder + " " + strerror(errno);
    return false;
}

void useSettings(const std::string &path, const StoreSettings &settings)
{
    std::lock_guard<std::mutex> guard(file().lock);
    storeLoad(&settings);
    file().path = path;
}

} // namespace

bool openStore(const std::string &path, std::string *error)
{
    StoreSettings settings;
    bool existed = false;
    if (!loadStoreFile(path, &settings, &existed, error) || !folderTakesCommits(path, error))
        return false;
    useSettings(path, settings);
    return true;
}

bool resetStore(const std::string &path, std::string *error)
{
    std::lock_guard<std::mutex> commitGuard(file().commitLock);
    if (!writeFileAtomically(path, formatStoreFile(STORE_FACTORY_SETTINGS), error, &file().gate))
        return false;
    useSettings(path, STORE_FACTORY_SETTINGS);
    return true;
}

std::string currentSettingsText()
{
    StoreSettings settings;
    {
        std::lock_guard<std::mutex> guard(file().lock);
        storeSnapshot(&settings);
    }
    return formatStoreFile(settings);
}

void setStoreTraceHook(StoreTraceHook hook, void *context)
{
    file().traceContext = context;
    file().traceHook = hook;
}

bool addStoreFault(const std::string &faultText, std::string *error)
{
    int operation = 0;
    int id = 0;
    if (!storeFaultByName(faultText.c_str(), &operation, &id)) {
        *error = "unknown store fault \"" + faultText +
                 "\" (use get:ITEM, set:ITEM or commit, ITEM " + "a name such as MIB_VLAN_OPMODE)";
        return false;
    }
    std::lock_guard<std::mutex> guard(file().lock);
    if (storeFailEvery(operation, id))
        return true;
    *error = "more than " + std::to_string(STORE_CONTROL_LIMIT) + " store faults";
    return false;
}

CommitReport takeCommitReport()
{
    ThreadCommits &noted = threadCommits;
    CommitReport report;
    report.commits = noted.commits;
    report.failed = noted.failed;
    report.firstError = noted.failed > 0 ? noted.firstError : "";
    noted.commits = 0;
    noted.failed = 0;
    return report;
}

void abandonStoreCommits()
{
    abandonWrites(&file().gate);
}

void clearStoreFaults()
{
    std::lock_guard<std::mutex> guard(file().lock);
    storeClearControls();
}

} // namespace devhost

using namespace devhost;

extern "C" {

int apmib_get(int id, void *value)
{
    StoreCall call;
    {
        std::lock_guard<std::mutex> guard(file().lock);
        storeCoreGet(id, value, &call);
    }
    return finish(call);
}

int apmib_set(int id, void *value)
{
    StoreCall call;
    {
        std::lock_guard<std::mutex> guard(file().lock);
        storeCoreSet(id, value, &call);
    }
    return finish(call);
}

int apmib_update_web(int type)
{
    std::lock_guard<std::mutex> commitGuard(file().commitLock);
    StoreCall call;
    StoreSettings settings;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(file().lock);
        storeCoreCommit(type, &call);
        storeSnapshot(&settings);
        path = file().path;
    }
    if (call.result == 0) {
        noteCommit(call, "");
        return finish(call);
    }
    // Without a store file (a test's store) the commit stays in memory.
    if (path.empty()) {
        noteCommit(call, "");
        return finish(call, "kept in memory, no store file");
    }
    std::string error;
    if (!writeFileAtomically(path, formatStoreFile(settings), &error, &file().gate)) {
        call.result = 0;
        call.outcome = STORE_NOT_SAVED;
        noteCommit(call, error);
        return finish(call, error);
    }
    noteCommit(call, "");
    return finish(call, path);
}

} // extern "C"
