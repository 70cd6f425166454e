// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How vlancfg-host runs a hook: what the handler did becomes an HTTP status, a JSON body and the
// error the log line shows, and setters run alone while getters run side by side.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/app/hook_runner.h"
#include "devhost/framework/tavolib_control.h"
#include "devhost/tests/test_handlers.h"

namespace
{

using namespace test_handlers;

class HookRunnerTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        devhost::clearHooks();
        tavo_hook_register("getFields", replyWithFields);
        tavo_hook_register("setOk", setterReply);
        tavo_hook_register("setFails", failsWithMessage);
        tavo_hook_register("getFailsSilently", failsSilently);
        tavo_hook_register("getNothing", sendsNothing);
        tavo_hook_register("getTwice", repliesTwice);
        tavo_hook_register("getFailsBlank", failsWithEmptyMessage);
        tavo_hook_register("getOtherHandles", repliesWithOtherHandles);
    }

    devhost::HookRunner runner{false};
};

struct OutcomeCase {
    const char *hook;
    int status;
    std::string body;
    std::string error;
};

TEST_F(HookRunnerTest, HandlerResultsBecomeStatusAndBody)
{
    const OutcomeCase cases[] = {
        {"getFields", 200, "7|dflt|", ""},
        {"setOk", 200, "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30}", ""},
        {"setFails", 500, "{\"error\":\"Set VLAN OPMODE error!\"}", "Set VLAN OPMODE error!"},
        {"getFailsSilently", 500, "{\"error\":\"getFailsSilently failed without a message\"}",
         "getFailsSilently failed without a message"},
        {"getNothing", 500, "{\"error\":\"getNothing sent no reply\"}", "getNothing sent no reply"},
        {"getTwice", 500, "{\"error\":\"getTwice replied 2 times\"}", "getTwice replied 2 times"},
        {"getMissing", 404, "{\"error\":\"no hook named \\\"getMissing\\\"\"}",
         "no hook named \"getMissing\""},
        {"getOtherHandles", 500,
         "{\"error\":\"getOtherHandles: websGetCfgResponse with the handles of another "
         "request\"}",
         "getOtherHandles: websGetCfgResponse with the handles of another request"},
        // The handler's own message, even an empty one: not a status text in its place.
        {"getFailsBlank", 500, "{\"error\":\"\"}", ""},
    };
    for (const OutcomeCase &c : cases) {
        SCOPED_TRACE(c.hook);
        const devhost::HttpAnswer answer = runner.run(c.hook, {{"vlan_id_1", "7"}});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.contentType, "application/json");
    }
}

// A name is the hook's when it is its name to the last byte: a NUL and what follows it are part
// of the name asked for, not where it ends.
TEST_F(HookRunnerTest, OnlyTheWholeNameFindsAHook)
{
    const std::string asked[] = {std::string("getFields\0", 10), std::string("getFields\0x", 11),
                                 "getField", "getFieldsx", "getfields"};
    for (const std::string &name : asked) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runner.hookNamed(name).handler, nullptr);
        EXPECT_EQ(runner.run(name, {}).status, 404);
    }
    EXPECT_NE(runner.hookNamed("getFields").handler, nullptr);
}

// Handlers that note how many of them run at once.
std::atomic<int> settersInside{0};
std::atomic<int> gettersInside{0};
std::atomic<int> overlaps{0};

int setterAlone(void *conn, void *, void *replyTo)
{
    if (++settersInside != 1 || gettersInside != 0)
        ++overlaps;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (gettersInside != 0)
        ++overlaps;
    --settersInside;
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

int getterCounting(void *conn, void *, void *replyTo)
{
    ++gettersInside;
    if (settersInside != 0)
        ++overlaps;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --gettersInside;
    websGetCfgResponse(conn, replyTo, "{}");
    return 0;
}

TEST_F(HookRunnerTest, SettersRunAloneBesideEveryOtherHook)
{
    tavo_hook_register("setAlone", setterAlone);
    tavo_hook_register("getCounting", getterCounting);
    // The runner takes the hooks registered when it is made.
    devhost::HookRunner withHook{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i)
                withHook.run((t + i) % 3 == 0 ? "setAlone" : "getCounting", {});
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

// Waits inside for a second getter, which only comes when getters run side by side.
std::mutex pairLock;
std::condition_variable pairChange;
int gettersArrived = 0;

int getterInPairs(void *conn, void *, void *replyTo)
{
    std::unique_lock<std::mutex> guard(pairLock);
    ++gettersArrived;
    pairChange.notify_all();
    bool paired =
        pairChange.wait_for(guard, std::chrono::seconds(5), [] { return gettersArrived >= 2; });
    websGetCfgResponse(conn, replyTo, paired ? "paired" : "alone");
    return 0;
}

TEST_F(HookRunnerTest, GettersRunSideBySide)
{
    tavo_hook_register("getInPairs", getterInPairs);
    // The runner takes the hooks registered when it is made.
    devhost::HookRunner withHook{false};
    std::string bodies[2];
    std::thread first([&] { bodies[0] = withHook.run("getInPairs", {}).body; });
    std::thread second([&] { bodies[1] = withHook.run("getInPairs", {}).body; });
    first.join();
    second.join();
    EXPECT_EQ(bodies[0], "paired");
    EXPECT_EQ(bodies[1], "paired");
}

// A setter that holds the store until the test lets it go; counts its calls.
std::mutex holdLock;
std::condition_variable holdChange;
bool setterInside = false;
bool setterReleased = false;
std::atomic<int> holdingCalls{0};

int setterHolding(void *conn, void *, void *replyTo)
{
    ++holdingCalls;
    std::unique_lock<std::mutex> guard(holdLock);
    setterInside = true;
    holdChange.notify_all();
    holdChange.wait_for(guard, std::chrono::seconds(5), [] { return setterReleased; });
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

// What the connections' thread may run itself: a getter, at once, unless a setter holds the
// store; never a setter.
TEST_F(HookRunnerTest, OnlyGettersRunWithoutWaitingAndNotWhileASetterRuns)
{
    tavo_hook_register("setHolding", setterHolding);
    // The runner takes the hooks registered when it is made.
    devhost::HookRunner withHook{false};
    devhost::HttpAnswer answer;
    ASSERT_TRUE(
        withHook.runWithoutWaiting(withHook.hookNamed("getFields"), {{"vlan_id_1", "7"}}, &answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "7|dflt|");
    ASSERT_TRUE(withHook.runWithoutWaiting(withHook.hookNamed("getMissing"), {}, &answer));
    EXPECT_EQ(answer.status, 404);
    EXPECT_FALSE(withHook.runWithoutWaiting(withHook.hookNamed("setHolding"), {}, &answer));
    EXPECT_EQ(holdingCalls.load(), 0);

    std::thread setter([&] { withHook.run("setHolding", {}); });
    {
        std::unique_lock<std::mutex> guard(holdLock);
        ASSERT_TRUE(
            holdChange.wait_for(guard, std::chrono::seconds(5), [] { return setterInside; }));
    }
    answer = {};
    EXPECT_FALSE(
        withHook.runWithoutWaiting(withHook.hookNamed("getFields"), {{"vlan_id_1", "7"}}, &answer));
    EXPECT_EQ(answer.body, "");
    {
        std::lock_guard<std::mutex> guard(holdLock);
        setterReleased = true;
    }
    holdChange.notify_all();
    setter.join();
    EXPECT_EQ(holdingCalls.load(), 1);
    EXPECT_TRUE(
        withHook.runWithoutWaiting(withHook.hookNamed("getFields"), {{"vlan_id_1", "7"}}, &answer));
    EXPECT_EQ(answer.body, "7|dflt|");
}

} // namespace
