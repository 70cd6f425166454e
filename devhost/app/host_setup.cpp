// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/host_setup.h"

#include <sys/stat.h>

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

namespace
{

// The host replaces the store file at each commit and appends to restart.log: through a link it
// would replace the link by a file of its own and leave the file it names stale, so it follows
// none in the store's folder.
bool noLinkAt(const std::string &path, std::string *error)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return true;
    *error = path + ": a symbolic link, refused";
    return false;
}

} // namespace

bool setUpHost(const HostOptions &options, std::string *error)
{
    const std::string log = pathBeside(options.store, "restart.log");
    const std::string lock = pathBeside(options.store, "restart.lock");
    if (!noLinkAt(options.store, error) || !noLinkAt(log, error) || !noLinkAt(lock, error))
        return false;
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
    setRestartLog(log);
    setRestartLock(lock);
    return loadModule(options.module.empty() ? defaultModulePath() : options.module, error);
}

} // namespace devhost
