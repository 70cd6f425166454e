// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Loads the module as the router's web service does: dlopen, then module_init.
#pragma once

#include <string>

namespace devhost
{

// False, with a message, when the file is missing, does not load, has no module_init, or
// module_init registers no hook. The module stays loaded for the rest of the process.
bool loadModule(const std::string &path, std::string *error);

} // namespace devhost
