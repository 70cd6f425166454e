// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/module_loader.h"

#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>

#include "devhost/framework/tavolib_control.h"

namespace devhost
{

bool loadModule(const std::string &path, std::string *error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "module " + path + ": no such file";
        return false;
    }
    // Without a slash dlopen would search the library path instead of taking this file.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves the module's functions here, so a missing one is reported as a load error
    // instead of ending the process at its first call.
    void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char *why = dlerror();
        *error = "module " + path + ": cannot load: " + (why != nullptr ? why : "unknown error");
        return false;
    }
    using ModuleInit = int (*)();
    auto init = reinterpret_cast<ModuleInit>(dlsym(module, "module_init"));
    if (init == nullptr) {
        *error = "module " + path + ": has no module_init";
        return false;
    }
    // Success is judged by the growth of the hook list, not by init's result: a non-zero result
    // with hooks registered only warns.
    size_t before = hooksByRegistration().size();
    int result = init();
    if (hooksByRegistration().size() == before) {
        *error = "module " + path + ": module_init registered no hook";
        return false;
    }
    if (result != 0)
        fprintf(stderr, "vlancfg-host: warning: module_init of %s returned %d\n", path.c_str(),
                result);
    return true;
}

} // namespace devhost
