// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/store/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devhost/common/files.h"

namespace devhost
{

namespace
{

// The mode a file created now gets: what the process's umask leaves of 0666. Read from /proc,
// since umask() can only be read by setting it, which would race with other threads' files.
mode_t newFileMode()
{
    mode_t mask = 022;
    FILE *status = fopen("/proc/self/status", "re");
    if (status != nullptr) {
        char line[256];
        unsigned value = 0;
        while (fgets(line, sizeof line, status) != nullptr)
            if (sscanf(line, "Umask: %o", &value) == 1)
                mask = static_cast<mode_t>(value);
        fclose(status);
    }
    return 0666 & ~mask;
}

std::string abandonedText(const std::string &path)
{
    return "the host is ending: " + path + " is left as it was";
}

} // namespace

bool writeFileAtomically(const std::string &path, const std::string &text, std::string *error,
                         WriteGate *gate)
{
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        if (gate->abandoned) {
            *error = abandonedText(path);
            return false;
        }
        fd = mkostemp(&temporary[0], O_CLOEXEC);
        if (fd >= 0)
            gate->temporary = temporary;
    }
    if (fd < 0) {
        *error = systemError("cannot create a temporary file for", path);
        return false;
    }
    // The temporary file is made 0600; the store file gets the mode any new file would.
    bool written =
        fchmod(fd, newFileMode()) == 0 && writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    if (!written)
        *error = systemError("cannot write", temporary);
    if (close(fd) != 0 && written) {
        *error = systemError("cannot write", temporary);
        written = false;
    }
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        if (written && gate->abandoned) {
            *error = abandonedText(path);
            written = false;
        } else if (written && rename(temporary.c_str(), path.c_str()) != 0) {
            *error = systemError("cannot rename " + temporary + " to", path);
            written = false;
        }
        if (!written)
            unlink(temporary.c_str());
        gate->temporary.clear();
    }
    if (!written)
        return false;
    // The rename is durable only once the folder's entry is on disk.
    std::string folder = folderOf(path);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = folderFd >= 0 && fsync(folderFd) == 0;
    if (!synced)
        *error = systemError("cannot sync folder", folder);
    if (folderFd >= 0)
        close(folderFd);
    return synced;
}

void abandonWrites(WriteGate *gate)
{
    std::lock_guard<std::mutex> guard(gate->lock);
    gate->abandoned = true;
    if (!gate->temporary.empty())
        unlink(gate->temporary.c_str());
}

} // namespace devhost
