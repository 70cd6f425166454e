// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The restarts of a burst of setters with a restart command slower than the burst: the module
// forks a child per setter and each child asks for a restart a second later, but at most one
// restart command runs at a time, those asked for while it runs merge into one that follows it,
// and the children that merged end at once.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/tests/host_process.h"

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The bound on the host's live descendants at any moment: the setters answered in the last
// RECENT_SETTERS (each child sleeps a second before it restarts or merges), plus the one child
// that runs the restart command and the command itself.
constexpr auto RECENT_SETTERS = 2s;
constexpr int RESTART_RUNNER_AND_COMMAND = 2;

// The module's restart child sleeps a second before it asks; some slack for the scheduler.
constexpr auto RESTART_ASKED_AFTER_ANSWER = 900ms;
constexpr auto RESTART_TAKES = 2500ms;
constexpr auto BURST = 3s;
constexpr auto BETWEEN_SETTERS = 15ms;

struct RestartRun {
    long long start;
    long long end;
};

std::vector<RestartRun> runsIn(const std::string &text)
{
    std::vector<RestartRun> runs;
    std::istringstream lines(text);
    RestartRun run;
    while (lines >> run.start >> run.end)
        runs.push_back(run);
    return runs;
}

long long nanosecondsOf(Clock::time_point when)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
}

// The setters' start times, and the worst moment the descendants passed their bound.
class DescendantWatch
{
  public:
    explicit DescendantWatch(pid_t host) : host_(host), thread_([this] { watch(); }) {}
    ~DescendantWatch() { stop(); }

    void setterStarts()
    {
        std::lock_guard<std::mutex> guard(lock_);
        setters_.push_back(Clock::now());
    }

    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    int most() const { return most_; }
    // The largest count over the bound seen, with the count and the bound at that moment.
    int worstExcess() const { return worstExcess_; }
    std::string worstMoment() const { return worstMoment_; }

  private:
    void watch()
    {
        while (!done_) {
            Clock::time_point now = Clock::now();
            int live = e2e::liveDescendantsOf(host_);
            int recent = 0;
            {
                std::lock_guard<std::mutex> guard(lock_);
                for (Clock::time_point setter : setters_)
                    recent += setter >= now - RECENT_SETTERS ? 1 : 0;
            }
            int excess = live - (recent + RESTART_RUNNER_AND_COMMAND);
            most_ = std::max(most_, live);
            if (excess > worstExcess_) {
                worstExcess_ = excess;
                worstMoment_ = std::to_string(live) + " live descendants, " +
                               std::to_string(recent) + " setters in the last 2 s";
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    pid_t host_;
    std::mutex lock_;
    std::vector<Clock::time_point> setters_;
    std::atomic<bool> done_{false};
    int most_ = 0;
    int worstExcess_ = -RESTART_RUNNER_AND_COMMAND - 1;
    std::string worstMoment_;
    std::thread thread_;
};

TEST(RestartMergingTest, ABurstOfSettersRunsOneRestartAtATimeWithinTheBound)
{
    e2e::TempDir dir;
    e2e::HostProcess host;
    const std::string command =
        std::string(SLOW_RESTART) + " " + dir.path() + " " + std::to_string(RESTART_TAKES.count());
    ASSERT_TRUE(host.start({"--store", dir.file("store.json"), "--restart-cmd", command}, dir))
        << host.err();
    httplib::Client client("127.0.0.1", host.port());
    DescendantWatch watch(host.pid());
    int setters = 0;
    Clock::time_point lastAnswer;
    for (Clock::time_point end = Clock::now() + BURST; Clock::now() < end; ++setters) {
        watch.setterStarts();
        auto res =
            client.Post("/api/setVlanConfig", setters % 2 ? "vlanEnabled=1" : "vlanEnabled=0",
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        lastAnswer = Clock::now();
        std::this_thread::sleep_for(BETWEEN_SETTERS);
    }
    // The last merged restart follows the burst and takes its time; then nothing is left.
    EXPECT_TRUE(e2e::waitFor([&] { return e2e::liveDescendantsOf(host.pid()) == 0; },
                             3 * RESTART_TAKES + 5s));
    watch.stop();

    EXPECT_LE(watch.worstExcess(), 0) << watch.worstMoment();
    EXPECT_FALSE(e2e::fileExists(dir.file("overlaps"))) << e2e::readFile(dir.file("overlaps"));
    const std::vector<RestartRun> runs = runsIn(e2e::readFile(dir.file("runs")));
    ASSERT_GE(runs.size(), 2u) << setters << " setters";
    size_t startedBeforeTheLastEnded = 0;
    for (size_t i = 1; i < runs.size(); ++i)
        startedBeforeTheLastEnded += runs[i].start < runs[i - 1].end ? 1 : 0;
    EXPECT_EQ(startedBeforeTheLastEnded, 0u);
    // Each run is the merge of the restarts asked for while the one before it ran: no more runs
    // than the burst holds restart times, and the last began after the last setter's child asked.
    EXPECT_LE(runs.size(), static_cast<size_t>(BURST / RESTART_TAKES + 2));
    EXPECT_GT(runs.back().start, nanosecondsOf(lastAnswer + RESTART_ASKED_AFTER_ANSWER));
    RecordProperty("setters", setters);
    RecordProperty("restart_runs", static_cast<int>(runs.size()));
    RecordProperty("most_live_descendants", watch.most());
    EXPECT_EQ(host.stop(), 0) << host.err();
}

} // namespace
