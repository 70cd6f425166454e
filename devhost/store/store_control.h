// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Control side of the development configuration store (libapmib.so): what vlancfg-host and the
// tests use to open the store file, watch the store calls and make chosen calls fail.
#pragma once

#include <string>

namespace devhost
{

// Loads path, or the defaults when it does not exist; later commits replace path. False, with a
// message naming the file, the item and the problem, when it cannot be read, does not parse or
// holds a wrong value, or when its folder cannot take a commit; the store and the file are then
// left as they were.
bool openStore(const std::string &path, std::string *error);

// The user asked for a reset: path is replaced by the defaults now and the store opened on it.
bool resetStore(const std::string &path, std::string *error);

// The current settings, committed or not, in the store file's format.
std::string currentSettingsText();

// Called on the calling thread after every store call, with one line saying what the call did.
using StoreTraceHook = void (*)(void *context, const std::string &line);
void setStoreTraceHook(StoreTraceHook hook, void *context);

// The commits the calling thread made since its last call: how many, how many did not reach the
// store file, and why the first of those did not ("injected fault", "cannot write ...: No space
// left on device").
struct CommitReport {
    int commits = 0;
    int failed = 0;
    std::string firstError;
};
CommitReport takeCommitReport();

// The host ends without a hook still running: from now on no commit begins or renames its
// temporary file over the store file, and the temporary file of one under way is removed, so
// that the store file stays as the last finished commit left it.
void abandonStoreCommits();

// Makes every matching store call fail from now on: "get:NAME", "set:NAME" (NAME an item name
// such as MIB_VLAN_OPMODE) or "commit". False with a message for anything else.
bool addStoreFault(const std::string &faultText, std::string *error);
void clearStoreFaults();

} // namespace devhost
