// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What both modes of vlancfg-host prepare before the first request: the store, the restart, the
// module.
#pragma once

#include <string>
#include <vector>

namespace devhost
{

struct HostOptions {
    std::string listen = "127.0.0.1:8080";
    std::string store = "var/store.json";
    std::string module;
    std::string restartCommand; // empty: a line in restart.log beside the store
    bool trace = false;
    bool resetStore = false;
    std::vector<std::string> storeFaults;
    std::vector<std::string> staticRoutes; // serve mode: PATH=FILE, a file's bytes served at PATH
    int deadlineMs = 10000;                // serve mode: the head's and the write's deadline
    std::string hook;                      // call mode
    std::vector<std::string> fields;       // call mode: NAME=VALUE
};

// The module built beside vlancfg-host.
std::string defaultModulePath();

// False, with a message for the user, when anything is missing or wrong.
bool setUpHost(const HostOptions &options, std::string *error);

} // namespace devhost
