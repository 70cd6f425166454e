// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/host_setup.h"

#include "devhost/app/command_line.h"
#include "devhost/app/module_loader.h"
#include "devhost/common/files.h"
#include "devhost/host/host_control.h"
#include "devhost/store/store_control.h"

namespace devhost
{

std::string defaultModulePath()
{
    return VLANCFG_DEFAULT_MODULE;
}

bool setUpHost(const HostOptions &options, std::string *error)
{
    for (const std::string &fault : options.storeFaults)
        if (!addStoreFault(fault, error))
            return false;
    bool opened =
        options.resetStore ? resetStore(options.store, error) : openStore(options.store, error);
    if (!opened)
        return false;
    std::vector<std::string> argv;
    if (!splitWords(options.restartCommand, &argv, error) || !setRestartCommand(argv, error))
        return false;
    setRestartLog(pathBeside(options.store, "restart.log"));
    setRestartLock(pathBeside(options.store, "restart.lock"));
    return loadModule(options.module.empty() ? defaultModulePath() : options.module, error);
}

} // namespace devhost
