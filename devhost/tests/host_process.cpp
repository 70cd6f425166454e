// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/tests/host_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace e2e
{

namespace
{

// Called by nftw for each entry; a result other than 0 from remove ends the walk.
int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

int statusOf(int raw)
{
    // Exit status 3 stays 3; an end by SIGKILL, signal 9, becomes 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

pid_t spawnHost(const std::vector<std::string> &args, const std::string &out,
                const std::string &err, const std::string &cwd)
{
    std::vector<std::string> words = {VLANCFG_HOST};
    words.insert(words.end(), args.begin(), args.end());
    return spawnProgram(words, out, err, cwd);
}

// Waits for pid to end within timeout; kills it after that. The exit status, or 128 + signal.
int reap(pid_t pid, std::chrono::milliseconds timeout)
{
    int raw = 0;
    // With WNOHANG waitpid gives 0 while the process still runs, so only its own pid counts as the
    // end.
    bool ended = waitFor([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, timeout);
    if (!ended) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait may block; it also removes the zombie. The -1
        // below tells a timeout apart from a signal's 128 + number.
        waitpid(pid, &raw, 0);
        return -1;
    }
    return statusOf(raw);
}

} // namespace

namespace
{

// words[0] with its arguments, stdin from /dev/null, stdout and stderr as outputs adds them.
pid_t spawnWith(std::vector<std::string> words, const std::string &cwd,
                const std::function<void(posix_spawn_file_actions_t *)> &outputs)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    outputs(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

pid_t spawnProgram(std::vector<std::string> words, const std::string &out, const std::string &err,
                   const std::string &cwd)
{
    return spawnWith(std::move(words), cwd, [&](posix_spawn_file_actions_t *actions) {
        posix_spawn_file_actions_addopen(actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    });
}

pid_t spawnProgramOn(std::vector<std::string> words, int out, int err, const std::string &cwd)
{
    return spawnWith(std::move(words), cwd, [&](posix_spawn_file_actions_t *actions) {
        posix_spawn_file_actions_adddup2(actions, out, 1);
        posix_spawn_file_actions_adddup2(actions, err, 2);
    });
}

TempDir::TempDir()
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/vlancfg-e2e-XXXXXX";
    const char *made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
}

TempDir::~TempDir()
{
    // An empty path means that no folder was made. FTW_DEPTH visits the contents before their
    // folder, which remove needs to be empty, and FTW_PHYS removes links without following them.
    if (!path_.empty())
        nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Reads to the end without asking for a size, which also suits /proc files. A file that cannot
    // be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &path, const std::string &text, int mode)
{
    // The temporary stream closes at the end of this statement, so the text is written before
    // chmod, which sets the mode regardless of the umask.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), static_cast<mode_t>(mode));
}

bool fileExists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

size_t occurrences(const std::string &all, const std::string &text)
{
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even with a timeout of
        // zero.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

RunResult runHost(const std::vector<std::string> &args, const TempDir &dir,
                  std::chrono::milliseconds timeout)
{
    std::string out = dir.file("run.out");
    std::string err = dir.file("run.err");
    RunResult result;
    pid_t pid = spawnHost(args, out, err, dir.path());
    if (pid < 0)
        return result;
    result.status = reap(pid, timeout);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

HostProcess::~HostProcess()
{
    if (pid_ > 0)
        stop(SIGKILL);
}

bool HostProcess::start(const std::vector<std::string> &args, const TempDir &dir,
                        const std::string &listen, std::chrono::milliseconds wait,
                        const std::vector<std::string> &launcher)
{
    static int started = 0;
    std::string name = "host" + std::to_string(++started);
    outPath_ = dir.file(name + ".out");
    errPath_ = dir.file(name + ".err");
    std::vector<std::string> words = {"serve", "--listen", listen};
    words.insert(words.end(), args.begin(), args.end());
    if (!launcher.empty()) {
        words.insert(words.begin(), VLANCFG_HOST);
        words.insert(words.begin(), launcher.begin(), launcher.end());
        pid_ = spawnProgram(words, outPath_, errPath_, dir.path());
    } else {
        pid_ = spawnHost(words, outPath_, errPath_, dir.path());
    }
    if (pid_ < 0)
        return false;
    // "listening on http://127.0.0.1:PORT" or "http://[::]:PORT": the port after the last colon.
    const std::string prefix = "listening on http://";
    int raw = 0;
    bool ended = false;
    waitFor(
        [&] {
            std::string text = readFile(outPath_);
            size_t at = text.find(prefix);
            size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                port_ = atoi(text.c_str() + text.rfind(':', end) + 1);
                return true;
            }
            ended = waitpid(pid_, &raw, WNOHANG) == pid_;
            return ended;
        },
        wait);
    if (ended) {
        exitStatus_ = statusOf(raw);
        pid_ = -1;
    }
    return port_ > 0;
}

int HostProcess::stop(int sig)
{
    if (pid_ <= 0)
        return exitStatus_;
    kill(pid_, sig);
    exitStatus_ = reap(pid_, std::chrono::seconds(10));
    pid_ = -1;
    return exitStatus_;
}

std::string HostProcess::out() const
{
    return readFile(outPath_);
}

std::string HostProcess::err() const
{
    return readFile(errPath_);
}

std::string HostProcess::settledErr() const
{
    // The host's output goes out from a queue, a few milliseconds after the answer.
    std::string last = err();
    for (int round = 0; round < 100; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::string now = err();
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

namespace
{

struct ProcessEntry {
    pid_t pid;
    pid_t parent;
    char state;
};

// Every process of the machine with its parent and state.
std::vector<ProcessEntry> processTable()
{
    std::vector<ProcessEntry> table;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return table;
    while (struct dirent *entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        // A process may end after readdir lists it; the text is then empty, has no parenthesis and
        // is skipped.
        std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        // pid (comm) state ppid ...: comm may hold blanks, so read after its closing parenthesis.
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = '?';
        int parent = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            table.push_back({static_cast<pid_t>(atoi(entry->d_name)), parent, state});
    }
    closedir(proc);
    return table;
}

} // namespace

std::vector<std::string> childrenOf(pid_t pid)
{
    std::vector<std::string> children;
    for (const ProcessEntry &entry : processTable())
        if (entry.parent == pid)
            children.push_back(std::to_string(entry.pid) + " " + entry.state);
    return children;
}

int liveDescendantsOf(pid_t pid)
{
    std::vector<ProcessEntry> table = processTable();
    std::vector<pid_t> below = {pid};
    int live = 0;
    // Goes by index because below grows inside the loop, which would invalidate iterators. With 10
    // the parent of 11 and 11 of 12, asking for 10 visits all three and counts two.
    for (size_t next = 0; next < below.size(); ++next)
        for (const ProcessEntry &entry : table)
            if (entry.parent == below[next]) {
                below.push_back(entry.pid);
                live += entry.state != 'Z' ? 1 : 0;
            }
    return live;
}

} // namespace e2e
