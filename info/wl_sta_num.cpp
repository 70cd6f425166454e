// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <linux/wireless.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "module/vlancfg.h"
#include "platform/wireless.h"

int getWlStaNum(const char *ifname, int *count)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd == -1)
        return -1;

    struct iwreq request;
    memset(&request, 0, sizeof request);
    strncpy(request.ifr_name, ifname, IFNAMSIZ);
    if (ioctl(fd, SIOCGIWNAME, &request) < 0) {
        close(fd);
        return -1;
    }

    // Flags and count are cleared so the driver sees no leftovers of the first request.
    uint16_t stations = 0;
    memset(&request, 0, sizeof request);
    strncpy(request.ifr_name, ifname, IFNAMSIZ);
    // The driver writes through this pointer into the local, so the caller's count changes only
    // after success.
    request.u.data.pointer = &stations;
    request.u.data.length = sizeof stations;
    if (ioctl(fd, SIOCGIWSTANUM, &request) < 0) {
        close(fd);
        return -1;
    }

    *count = stations;
    close(fd);
    return 0;
}
