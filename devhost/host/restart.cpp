// run_init_script. The module calls it in a child forked from the threaded host, where only
// async-signal-safe calls are allowed: no malloc, no locks, no stdio. Everything it needs is
// prepared beforehand, in the parent, by setRestartCommand and setRestartLog.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "devhost/common/files.h"
#include "devhost/host/host_control.h"
#include "devhost/host/host_core.h"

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

constexpr const char *DEFAULT_RESTART_LOG = "restart.log";

char *copyText(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool executable(const std::string &path)
{
    return access(path.c_str(), X_OK) == 0;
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
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    writeAll(fd, line.text, line.length);
    close(fd);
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
    return restartArgc > 0 ? runRestartCommand(which) : logRestart(which);
}

} // namespace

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

} // namespace devhost
