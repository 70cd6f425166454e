// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/doubles/os_double.h"

#include <dlfcn.h>
#include <errno.h>
#include <linux/wireless.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/wireless.h"
#include "tests/doubles/trace.h"

namespace doubles
{

namespace
{
// Far above anything the test binary opens, so a scripted socket is never a real descriptor.
constexpr int FIRST_SCRIPTED_FD = 100000;

// Built on first use, so an interposed call made during static initialisation already finds a
// constructed state.
OsState &state()
{
    static OsState osState;
    return osState;
}

bool isScriptedFd(int fd)
{
    const OsState &os = state();
    return os.wirelessScripted &&
           (fd >= FIRST_SCRIPTED_FD || (os.socketDescriptor >= 0 && fd == os.socketDescriptor));
}

// RTLD_NEXT searches the objects after this one, so the wrapper reaches the C library's function
// and not itself.
template <typename Fn> Fn next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

std::string hexRequest(unsigned long request)
{
    char text[16];
    snprintf(text, sizeof text, "0x%lx", request);
    return text;
}

int scriptedIoctl(unsigned long request, struct iwreq *iwr)
{
    // A name may fill all IFNAMSIZ bytes without a terminator, hence strnlen.
    std::string name(iwr->ifr_name, strnlen(iwr->ifr_name, IFNAMSIZ));
    record("ioctl " + hexRequest(request) + " " + name);
    auto found = state().interfaces.find(name);
    if (found == state().interfaces.end() || !found->second.answersName) {
        errno = ENODEV;
        return -1;
    }
    if (request == SIOCGIWNAME) {
        snprintf(iwr->u.name, IFNAMSIZ, "IEEE 802.11bgn");
        return 0;
    }
    // The driver reads the flags too: leftovers of the name request in them are refused.
    if (request == SIOCGIWSTANUM && found->second.answersCount && iwr->u.data.pointer != nullptr &&
        iwr->u.data.length == 2 && iwr->u.data.flags == 0) {
        memcpy(iwr->u.data.pointer, &found->second.stations, 2);
        return 0;
    }
    errno = EOPNOTSUPP;
    return -1;
}
} // namespace

OsState &os()
{
    return state();
}

void resetOs()
{
    state() = OsState();
}

} // namespace doubles

using doubles::record;
using doubles::state;

extern "C" {

int socket(int domain, int type, int protocol)
{
    if (!state().wirelessScripted)
        return doubles::next<int (*)(int, int, int)>("socket")(domain, type, protocol);
    record("socket " + std::to_string(domain) + " " + std::to_string(type) + " " +
           std::to_string(protocol));
    if (state().socketFails) {
        errno = EMFILE;
        return -1;
    }
    ++state().openSockets;
    const int opened = state().socketsOpened++;
    return state().socketDescriptor >= 0 ? state().socketDescriptor
                                         : doubles::FIRST_SCRIPTED_FD + opened;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (doubles::isScriptedFd(fd))
        return doubles::scriptedIoctl(request, static_cast<struct iwreq *>(argument));
    return doubles::next<int (*)(int, unsigned long, void *)>("ioctl")(fd, request, argument);
}

int close(int fd)
{
    if (!doubles::isScriptedFd(fd))
        return doubles::next<int (*)(int)>("close")(fd);
    record("close");
    --state().openSockets;
    return 0;
}

pid_t fork(void)
{
    if (!state().processScripted)
        return doubles::next<pid_t (*)()>("fork")();
    record("fork");
    // A result of 0 sends the caller down its child branch inside the test process itself, until
    // _exit or exit jumps out.
    if (state().forkResult == -1)
        errno = EAGAIN;
    return state().forkResult;
}

unsigned int sleep(unsigned int seconds)
{
    if (!state().processScripted)
        return doubles::next<unsigned int (*)(unsigned int)>("sleep")(seconds);
    record("sleep " + std::to_string(seconds));
    return 0;
}

[[noreturn]] static void endPlayedChild(const char *how, int status)
{
    record(std::string(how) + " " + std::to_string(status));
    state().childStatus = status;
    // The jump runs no destructors, atexit handlers or stdio flush. The function that filled
    // childEnd must still be active; its sigsetjmp returns a second time, with 1.
    siglongjmp(*state().childEnd, 1);
}

void _exit(int status)
{
    if (state().processScripted && state().childEnd != nullptr)
        endPlayedChild("_exit", status);
    doubles::next<void (*)(int)>("_exit")(status);
    // The looked-up pointer's type does not say that the call never returns, but _exit is declared
    // so.
    __builtin_unreachable();
}

void exit(int status)
{
    if (state().processScripted && state().childEnd != nullptr)
        endPlayedChild("exit", status);
    doubles::next<void (*)(int)>("exit")(status);
    __builtin_unreachable();
}

} // extern "C"
