// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The host's stdout or stderr read by nobody: a pipe nobody reads (`| less` left at its first
// page), a terminal held with Ctrl-S. The answers go on, what did not fit is counted and said
// once the output drains, and SIGTERM still ends the host at once.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"

namespace
{

using e2e::RawClient;
using e2e::TempDir;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Stall { PIPE, TERMINAL };

// The far end of one of the host's outputs: the host writes to hostEnd, the test reads (or does
// not read) readEnd.
struct Sink {
    int hostEnd = -1;
    int readEnd = -1;
};

// A pipe as small as the kernel makes one, so that a few hundred lines fill it.
Sink pipeSink()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    return {ends[1], ends[0]};
}

// A terminal with flow control on, as a desktop's is; Ctrl-S typed on it holds its output.
Sink terminalSink()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return {};
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes;
    tcgetattr(slave, &modes);
    modes.c_iflag |= IXON;
    tcsetattr(slave, TCSANOW, &modes);
    const char ctrlS = 0x13;
    if (write(master, &ctrlS, 1) != 1)
        return {};
    return {slave, master};
}

// Reads everything that comes on fd, on a thread of its own, once started.
class Drain
{
  public:
    explicit Drain(int fd) : fd_(fd) {}
    ~Drain()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    void start()
    {
        thread_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> guard(lock_);
                text_.append(buffer, static_cast<size_t>(n));
            }
        });
    }
    std::string text()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return text_;
    }

  private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string text_;
    std::thread thread_;
};

// vlancfg-host serve on port with stdout and stderr on the given descriptors.
pid_t spawnHost(const TempDir &dir, int port, int out, int err)
{
    std::vector<std::string> words = {VLANCFG_HOST, "serve",
                                      "--listen",   "127.0.0.1:" + std::to_string(port),
                                      "--store",    dir.file("store.json")};
    return e2e::spawnProgramOn(words, out, err, dir.path());
}

// Killed at the end of the test unless it was stopped: a failed check leaves no host behind.
struct Reaped {
    pid_t pid;
    ~Reaped()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool accepting(int port)
{
    return e2e::waitFor([&] { return RawClient(port).connected(); }, 10s);
}

// Sends SIGTERM; the exit status, or -1 when the host is still running after within.
int stopWithin(pid_t pid, std::chrono::milliseconds within, Clock::duration *took)
{
    const auto start = Clock::now();
    kill(pid, SIGTERM);
    int raw = 0;
    const bool ended = e2e::waitFor([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, within);
    *took = Clock::now() - start;
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        return -1;
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// count requests written at once on one connection, the last closing it; the answers' statuses.
std::vector<int> pipelined(int port, const std::string &request, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += request + (i + 1 == count ? "Connection: close\r\n\r\n" : "\r\n");
    std::vector<int> statuses;
    RawClient client(port);
    std::string received;
    if (!client.send(bytes) || !client.readToClose(Clock::now() + 20s, &received))
        return statuses;
    for (const e2e::RawResponse &response : e2e::splitResponses(received))
        statuses.push_back(response.status);
    return statuses;
}

struct StalledCase {
    const char *name;
    Stall stall;
    bool onStderr; // else stdout
    const char *request;
    int count;
};

// Each fills its output several times over: a log line per request on stderr; the module's
// lines on stdout, a getter's and a setter's (whose store lock the module's output must not
// hold).
const StalledCase STALLED_CASES[] = {
    {"stderr_pipe", Stall::PIPE, true, "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n",
     400},
    {"stderr_terminal", Stall::TERMINAL, true,
     "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n", 400},
    {"stdout_pipe_getter", Stall::PIPE, false,
     "GET /api/getVlan8021Q_Config HTTP/1.1\r\nHost: 127.0.0.1\r\n", 100},
    {"stdout_pipe_setter", Stall::PIPE, false,
     "POST /api/setVlanConfig?vlanEnabled=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n",
     400},
};

void PrintTo(const StalledCase &c, std::ostream *out)
{
    *out << c.name;
}

class StalledOutputTest : public ::testing::TestWithParam<StalledCase>
{
};

TEST_P(StalledOutputTest, AnswersGoOnAndSigtermEndsTheHost)
{
    const StalledCase &c = GetParam();
    TempDir dir;
    Sink sink = c.stall == Stall::PIPE ? pipeSink() : terminalSink();
    ASSERT_GE(sink.hostEnd, 0);
    int file = open(dir.file("other.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int port = e2e::unusedPort();
    pid_t pid =
        spawnHost(dir, port, c.onStderr ? file : sink.hostEnd, c.onStderr ? sink.hostEnd : file);
    ASSERT_GT(pid, 0);
    Reaped reaped{pid};
    ASSERT_TRUE(accepting(port));

    const std::vector<int> statuses = pipelined(port, c.request, c.count);
    EXPECT_EQ(statuses, std::vector<int>(static_cast<size_t>(c.count), 200));
    // A new connection is answered too.
    EXPECT_EQ(pipelined(port, "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n", 1),
              std::vector<int>{200});

    Clock::duration took{};
    EXPECT_EQ(stopWithin(pid, 8s, &took), 0);
    EXPECT_LE(took, 6s);
    close(file);
    close(sink.hostEnd);
    close(sink.readEnd);
}

INSTANTIATE_TEST_SUITE_P(Outputs, StalledOutputTest, ::testing::ValuesIn(STALLED_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// What a host wrote while its stderr was a pipe nobody read, read once the pipe drains.
struct DrainedRun {
    std::string err; // up to the line that counts the dropped lines
    long dropped = -1;
    std::string out; // stdout, a file
};

// count requests (request(i) each) answered while nobody reads stderr; then stderr is read until
// the host says how many lines it dropped, and SIGTERM still ends the host cleanly.
DrainedRun drainAfter(int count, const std::function<std::string(int)> &request)
{
    DrainedRun run;
    TempDir dir;
    Sink sink = pipeSink();
    int file = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int port = e2e::unusedPort();
    pid_t pid = spawnHost(dir, port, file, sink.hostEnd);
    Reaped reaped{pid};
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(accepting(port));
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += request(i) + (i + 1 == count ? "Connection: close\r\n" : "") + "\r\n";
    {
        RawClient client(port);
        std::string received;
        EXPECT_TRUE(client.send(bytes));
        EXPECT_TRUE(client.readToClose(Clock::now() + 30s, &received));
        EXPECT_EQ(e2e::splitResponses(received).size(), static_cast<size_t>(count));
    }
    Drain drain(sink.readEnd);
    drain.start();
    const std::string said = " lines of output dropped: stdout or stderr was not read in time\n";
    EXPECT_TRUE(e2e::waitFor([&] { return drain.text().find(said) != std::string::npos; }, 10s))
        << drain.text().substr(0, 2000);
    const std::string text = drain.text();
    const size_t at = text.find(said);
    if (at != std::string::npos) {
        const size_t lineStart = text.rfind('\n', at) + 1;
        run.dropped = atol(text.c_str() + lineStart + strlen("vlancfg-host: "));
        run.err = text.substr(0, lineStart);
    }
    Clock::duration took{};
    EXPECT_EQ(stopWithin(pid, 8s, &took), 0);
    EXPECT_TRUE(e2e::waitFor(
        [&] { return drain.text().find("vlancfg-host: stopped\n") != std::string::npos; }, 5s));
    run.out = e2e::readFile(dir.file("out.txt"));
    close(file);
    close(sink.hostEnd);
    return run;
}

using e2e::occurrences;

// What did not fit while nobody read is counted once the output drains; what was written keeps
// the requests' order and appears once.
TEST(StalledOutputDrainTest, TheDroppedLinesAreCountedAndTheRestKeepsItsOrder)
{
    // Log lines of some 250 bytes: a few thousand fill the queue.
    constexpr int REQUESTS = 8000;
    const std::string padding(200, 'p');
    const DrainedRun run = drainAfter(REQUESTS, [&](int i) {
        return "GET /missing-" + std::to_string(i) + "-" + padding +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    });
    EXPECT_GT(run.dropped, 0);
    long written = 0;
    long last = -1;
    const std::string mark = "GET /missing-";
    for (size_t found = run.err.find(mark); found != std::string::npos;
         found = run.err.find(mark, found + 1)) {
        const long number = atol(run.err.c_str() + found + mark.size());
        EXPECT_GT(number, last);
        last = number;
        ++written;
    }
    EXPECT_EQ(written + run.dropped, REQUESTS);
}

// A request's module line (stdout) and its log line (stderr) are written or dropped together,
// though only stderr was stalled.
TEST(StalledOutputDrainTest, ARequestsLinesAreDroppedTogether)
{
    // Some 250 bytes of lines a request: a few thousand fill the queue.
    constexpr int REQUESTS = 12000;
    const DrainedRun run = drainAfter(REQUESTS, [](int) {
        return std::string("GET /api/getVlan8021Q_Config HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    });
    EXPECT_GT(run.dropped, 0);
    const size_t logged = occurrences(run.err, "GET /api/getVlan8021Q_Config 200\n");
    ASSERT_GT(logged, 0u);
    EXPECT_EQ(occurrences(run.out, "responseStr:["), logged);
    // The report's lines and the log line: what each request's block holds, kept or dropped.
    const long lines = static_cast<long>(occurrences(run.out, "\n") / logged) + 1;
    EXPECT_EQ(run.dropped % lines, 0) << lines << " lines a request";
    EXPECT_EQ(static_cast<long>(logged) + run.dropped / lines, REQUESTS);
}

// A client that writes request after request and reads none of the answers holds no stop: its
// answer is abandoned a second after SIGTERM.
TEST(StalledOutputDrainTest, AClientThatNeverReadsDoesNotHoldTheStop)
{
    TempDir dir;
    int file = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int port = e2e::unusedPort();
    pid_t pid = spawnHost(dir, port, file, file);
    ASSERT_GT(pid, 0);
    Reaped reaped{pid};
    ASSERT_TRUE(accepting(port));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 2048;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string bytes;
    // The page's answers: a few of them fill every buffer on the way.
    for (int i = 0; i < 4000; ++i)
        bytes += "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    size_t sent = 0;
    for (auto until = Clock::now() + 3s; Clock::now() < until && sent < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else
            std::this_thread::sleep_for(10ms);
    }
    // By now the host's answer waits on a full window.
    std::this_thread::sleep_for(1500ms);
    Clock::duration took{};
    EXPECT_EQ(stopWithin(pid, 12s, &took), 0);
    EXPECT_LE(took, 3s);
    close(fd);
    close(file);
}

} // namespace
