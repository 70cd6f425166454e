// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store file's format: the settings as readable JSON, read strictly at start.
#pragma once

#include <string>

#include "devhost/store/store_core.h"

namespace devhost
{

// One item per line, its name beside its id; the VLAN table as one record per line.
std::string formatStoreFile(const StoreSettings &settings);

// Parses the text of the store file path (named in messages only). On failure the message names
// the file, the item and the problem, and *settings is left as it was.
bool parseStoreFile(const std::string &path, const std::string &text, StoreSettings *settings,
                    std::string *error);

// Reads and parses path. A missing file gives the factory settings, with *existed false.
bool loadStoreFile(const std::string &path, StoreSettings *settings, bool *existed,
                   std::string *error);

} // namespace devhost
