// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Replacing a file so that a crash at any moment leaves either the old or the new one.
#pragma once

#include <mutex>
#include <string>

namespace devhost
{

// Lets another thread abandon the writes through it: once abandoned, none creates its temporary
// file or renames it, and the temporary file of the one under way is removed.
struct WriteGate {
    std::mutex lock;
    std::string temporary; // of the write under way, until its rename
    bool abandoned = false;
};

// Replaces path by text: a temporary file beside it, fsync, rename, fsync of the folder. False,
// with a message, when any step fails or the gate was abandoned; a temporary file is then removed.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string *error,
                         WriteGate *gate);

void abandonWrites(WriteGate *gate);

} // namespace devhost
