// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// run_init_script. The module calls it in a child forked from the threaded host, where only
// async-signal-safe calls are allowed: no malloc, no locks, no stdio. Everything it needs is
// prepared beforehand, in the parent, by setRestartCommand and setRestartLog.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "devhost/common/files.h"
#include "devhost/framework/framework_core.h"
#include "devhost/framework/framework_core_setup.h"
#include "devhost/framework/tavolib_control.h"

extern char **environ;

namespace devhost
{

namespace
{

constexpr int MAX_RESTART_ARGS = 32;

// Plain pointers, set before the host serves and only read afterwards.
char *restartArgv[MAX_RESTART_ARGS + 1];
int restartArgc = 0;
char *restartLogPath = nullptr;
char *restartLockPath = nullptr;

// The restart lock file's bytes, locked with fcntl: a lock goes with the process that holds it,
// however it ends, so a restart child that is killed blocks no later restart.
constexpr off_t PENDING_BYTE = 0; // '1': a restart was asked for and has not begun yet
constexpr off_t RUNNER_BYTE = 1;  // held by the one child that runs the restart command

constexpr const char *DEFAULT_RESTART_LOG = "restart.log";

char *copyText(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A program to run: a regular file with an x bit (a folder has one too, and cannot be run).
bool executable(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The program named by name: itself when it holds a slash, else the first match in PATH.
bool findProgram(const std::string &name, std::string *path)
{
    if (name.find('/') != std::string::npos) {
        *path = name;
        return executable(name);
    }
    const char *search = getenv("PATH");
    std::string folders = search != nullptr ? search : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (executable(candidate)) {
            *path = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A line built in a fixed buffer, cut when it does not fit.
struct Line {
    char text[512];
    size_t length = 0;

    void add(const char *part)
    {
        while (*part != '\0' && length < sizeof text - 1)
            text[length++] = *part++;
    }

    void addNumber(long value, int width)
    {
        char digits[24];
        int count = 0;
        unsigned long rest =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 && count < 20);
        if (value < 0)
            add("-");
        for (int pad = count; pad < width; ++pad)
            add("0");
        while (count > 0) {
            char digit[2] = {digits[--count], '\0'};
            add(digit);
        }
    }
};

// "2025-05-01T12:00:00Z": UTC from the clock, without gmtime (not async-signal-safe).
void addTimestamp(Line *line)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long seconds = static_cast<long>(now.tv_sec);
    long days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    long ofDay = seconds - days * 86400;
    // Days to a civil date, proleptic Gregorian (H. Hinnant's algorithm).
    long z = days + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long day = doy - (153 * mp + 2) / 5 + 1;
    long month = mp < 10 ? mp + 3 : mp - 9;
    long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    line->addNumber(year, 4);
    line->add("-");
    line->addNumber(month, 2);
    line->add("-");
    line->addNumber(day, 2);
    line->add("T");
    line->addNumber(ofDay / 3600, 2);
    line->add(":");
    line->addNumber(ofDay / 60 % 60, 2);
    line->add(":");
    line->addNumber(ofDay % 60, 2);
    line->add("Z");
}

// A restart file opened without blocking (a FIFO without a reader would hold the child for
// good) and kept only when it is a regular file: -1 with errno, ENOTSUP for anything else.
int openRegular(const char *path, int flags)
{
    int fd = open(path, flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = ENOTSUP;
        return -1;
    }
    return fd;
}

struct ErrorText {
    int error;
    const char *text;
};

// What the child can say about a failed open or write without strerror, which is not
// async-signal-safe.
constexpr ErrorText RESTART_FILE_ERRORS[] = {
    {ELOOP, ": a symbolic link, refused"},
    {ENOTSUP, ": not a regular file, refused"},
    {ENXIO, ": not a regular file, refused"},
    {ENOSPC, ": no space left on the device"},
    {EDQUOT, ": disk quota exceeded"},
    {EFBIG, ": file too large"},
    {EIO, ": input/output error"},
    {EACCES, ": permission denied"},
    {EROFS, ": read-only file system"},
};

// "run_init_script: cannot append to PATH: a symbolic link, refused", then rest.
void sayRefused(const char *what, const char *path, int error, const char *rest)
{
    Line line;
    line.add("run_init_script: cannot ");
    line.add(what);
    line.add(" ");
    line.add(path);
    for (const ErrorText &entry : RESTART_FILE_ERRORS)
        if (entry.error == error)
            line.add(entry.text);
    line.add(rest);
    line.add("\n");
    writeAll(STDERR_FILENO, line.text, line.length);
}

// The restart command starts as a fresh program would: the host blocks and ignores signals
// that its own threads handle.
void resetSignals()
{
    struct sigaction standard;
    memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    const int signals[] = {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : signals)
        sigaction(sig, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

int runRestartCommand(const char *which)
{
    char *argv[MAX_RESTART_ARGS + 2];
    for (int i = 0; i < restartArgc; ++i)
        argv[i] = restartArgv[i];
    argv[restartArgc] = const_cast<char *>(which);
    argv[restartArgc + 1] = nullptr;
    pid_t pid = fork();
    if (pid == 0) {
        resetSignals();
        closeDescriptorsAboveStderr();
        execve(argv[0], argv, environ);
        Line line;
        line.add("run_init_script: cannot run ");
        line.add(argv[0]);
        line.add("\n");
        writeAll(STDERR_FILENO, line.text, line.length);
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

bool lockByte(int fd, off_t at, int command, short type)
{
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    while (fcntl(fd, command, &lock) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// True when a restart was pending; the pending byte then becomes *value unless that is null.
bool pendingThenSet(int fd, const char *value)
{
    lockByte(fd, PENDING_BYTE, F_SETLKW, F_WRLCK);
    char was = '0';
    bool pending = pread(fd, &was, 1, PENDING_BYTE) == 1 && was == '1';
    if (value != nullptr && *value != was)
        pwrite(fd, value, 1, PENDING_BYTE);
    lockByte(fd, PENDING_BYTE, F_SETLK, F_UNLCK);
    return pending;
}

// The restart command, one run at a time for every child of every host on this store: a child
// marks a restart pending; the child that holds the runner's lock runs the command until none is
// pending, so the restarts asked for while one runs merge into one that follows, and every other
// child returns at once. The runner rechecks after letting go of the lock, so no request falls
// between its last look and a lock that another child failed to take. The module asks only for
// "all": a merged restart runs with the runner's argument.
int runMergedRestart(const char *which)
{
    int fd = openRegular(restartLockPath, O_RDWR | O_CREAT);
    if (fd < 0) {
        sayRefused("open", restartLockPath, errno, ", restarting without merging");
        return runRestartCommand(which);
    }
    pendingThenSet(fd, "1");
    int result = 0;
    while (lockByte(fd, RUNNER_BYTE, F_SETLK, F_WRLCK)) {
        while (pendingThenSet(fd, "0"))
            result = runRestartCommand(which);
        lockByte(fd, RUNNER_BYTE, F_SETLK, F_UNLCK);
        if (!pendingThenSet(fd, nullptr))
            break;
    }
    close(fd);
    return result;
}

int logRestart(const char *which)
{
    Line line;
    addTimestamp(&line);
    line.add(" run_init_script ");
    line.add(which);
    line.add(" (pid ");
    line.addNumber(getpid(), 1);
    line.add(")\n");
    const char *path = restartLogPath != nullptr ? restartLogPath : DEFAULT_RESTART_LOG;
    // A symbolic link there would have the host append to whatever file it names.
    int fd = openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        sayRefused("append to", path, errno, "");
        return -1;
    }
    const bool written = writeAll(fd, line.text, line.length);
    const int error = errno;
    close(fd);
    if (!written) {
        sayRefused("write to", path, error, "");
        return -1;
    }
    Line notice;
    notice.add("restart: ");
    notice.add(which);
    notice.add(", logged to ");
    notice.add(path);
    notice.add("\n");
    writeAll(STDERR_FILENO, notice.text, notice.length);
    return 0;
}

// What run_init_script does here: the restart command, or a line in the restart log.
int restartServices(const char *which)
{
    if (restartArgc == 0)
        return logRestart(which);
    return restartLockPath != nullptr ? runMergedRestart(which) : runRestartCommand(which);
}

} // namespace

void closeDescriptorsAboveStderr()
{
    if (close_range(STDERR_FILENO + 1, ~0u, 0) == 0)
        return;
    // Kernels before 5.9 (and some emulators) lack close_range.
    struct rlimit limit;
    int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<int>(limit.rlim_cur)
                   : 65536;
    for (int fd = STDERR_FILENO + 1; fd < last; ++fd)
        close(fd);
}

bool setRestartCommand(const std::vector<std::string> &argv, std::string *error)
{
    if (argv.size() > static_cast<size_t>(MAX_RESTART_ARGS)) {
        *error = "restart command: more than " + std::to_string(MAX_RESTART_ARGS) + " words";
        return false;
    }
    std::string program;
    if (!argv.empty() && !findProgram(argv[0], &program)) {
        *error = "restart command: no program " + argv[0] + " to run";
        return false;
    }
    for (int i = 0; i < restartArgc; ++i)
        free(restartArgv[i]);
    restartArgc = 0;
    for (size_t i = 0; i < argv.size(); ++i)
        restartArgv[restartArgc++] = copyText(i == 0 ? program : argv[i]);
    hostSetRestartAction(restartServices);
    return true;
}

void setRestartLog(const std::string &path)
{
    free(restartLogPath);
    restartLogPath = copyText(path);
    hostSetRestartAction(restartServices);
}

void setRestartLock(const std::string &path)
{
    free(restartLockPath);
    restartLockPath = copyText(path);
}

} // namespace devhost
