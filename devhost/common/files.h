// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// File helpers the development host's parts share: the store, the restart runner and the host.
#pragma once

#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace devhost
{

// Writes all size bytes, again after a signal; false on an error. Async-signal-safe: the restart
// child uses it.
inline bool writeAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder that holds path: "." for a bare name, "/" for a file at the root.
inline std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file name beside path, in the same folder; the bare name when path has no folder.
inline std::string pathBeside(const std::string &path, const std::string &name)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// "cannot read store.json: No such file or directory", from errno.
inline std::string systemError(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + strerror(errno);
}

} // namespace devhost
