// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A restart command that says which descriptors it was started with:
//
//   devhost_open_fds_restart FILE all
//
// writes the numbers of its open descriptors, in order and separated by blanks, to FILE (whole,
// through a rename), leaving out the one it reads them with.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    std::vector<int> open;
    DIR *folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return 1;
    while (struct dirent *entry = readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        int fd = atoi(entry->d_name);
        if (fd != dirfd(folder))
            open.push_back(fd);
    }
    closedir(folder);
    std::sort(open.begin(), open.end());
    std::string text;
    for (int fd : open)
        text += (text.empty() ? "" : " ") + std::to_string(fd);
    const std::string temporary = std::string(argv[1]) + ".tmp";
    FILE *out = fopen(temporary.c_str(), "w");
    if (out == nullptr)
        return 1;
    fprintf(out, "%s\n", text.c_str());
    fclose(out);
    return rename(temporary.c_str(), argv[1]) == 0 ? 0 : 1;
}
