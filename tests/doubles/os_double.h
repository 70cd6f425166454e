// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Operating-system calls the module makes, interposed in the test binary. Until a test turns a
// script on, every call goes to the C library unchanged.
#pragma once

#include <setjmp.h>
#include <stdint.h>
#include <sys/types.h>

#include <map>
#include <string>

namespace doubles
{

struct WirelessInterface {
    bool answersName = true;  // SIOCGIWNAME succeeds: the interface exists and is wireless
    bool answersCount = true; // the driver knows the station-count request
    uint16_t stations = 0;
};

struct OsState {
    // Wireless driver: socket, ioctl and close on the sockets it hands out.
    bool wirelessScripted = false;
    bool socketFails = false;
    // When 0 or more, the descriptor every socket gets: 0 in a host started with standard input
    // closed, where the kernel hands out the lowest free descriptor again once it is closed.
    int socketDescriptor = -1;
    std::map<std::string, WirelessInterface> interfaces;
    int openSockets = 0;
    int socketsOpened = 0;

    // Processes: fork, sleep, _exit and exit.
    bool processScripted = false;
    pid_t forkResult = 4242;        // what fork returns: a child id, -1, or 0 to play the child
    sigjmp_buf *childEnd = nullptr; // where _exit or exit of the played child lands
    int childStatus = -1;
};

OsState &os();
void resetOs();

} // namespace doubles
