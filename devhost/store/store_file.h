// The store file: the settings as readable JSON, read strictly at start and replaced atomically at
// every commit.
#pragma once

#include <string>

#include "devhost/store/settings.h"

namespace devhost
{

// One item per line, its name beside its id; the VLAN table as one record per line.
std::string formatStoreFile(const Settings &settings);

// Parses the text of the store file path (named in messages only). On failure the message names
// the file, the item and the problem, and *settings is left as it was.
bool parseStoreFile(const std::string &path, const std::string &text, Settings *settings,
                    std::string *error);

// Reads and parses path. A missing file gives the defaults, with *existed false.
bool loadStoreFile(const std::string &path, Settings *settings, bool *existed, std::string *error);

// Replaces path by text so that a crash at any moment leaves either the old or the new file:
// a temporary file beside it, fsync, rename, fsync of the folder.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string *error);

} // namespace devhost
