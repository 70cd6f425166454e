// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Replacing a file so that a crash at any moment leaves either the old or the new one.
#pragma once

#include <string>

namespace devhost
{

// Replaces path by text: a temporary file beside it, fsync, rename, fsync of the folder. False,
// with a message, when any step fails; a temporary file is then removed.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string *error);

} // namespace devhost
