// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host framework on its own: the registry, the request fields, the replies and
// whose request an ERR_MSG belongs to.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/framework/framework_core.h"
#include "devhost/framework/tavolib_control.h"
#include "devhost/tests/test_handlers.h"

namespace
{

using namespace test_handlers;

// A request's exchange as vlancfg-host makes it: on the heap, readied over fields.
template <size_t N> std::unique_ptr<HostExchange> exchangeOver(const HostField (&fields)[N])
{
    std::unique_ptr<HostExchange> exchange(new HostExchange);
    // N is deduced from the array, so the count passed on can't disagree with the fields.
    hostExchangeInit(exchange.get(), fields, static_cast<int>(N));
    return exchange;
}

// A request without fields needs its own helper: C++ has no array of length zero for exchangeOver
// to bind to, so null goes in with a count of 0.
std::unique_ptr<HostExchange> emptyExchange()
{
    std::unique_ptr<HostExchange> exchange(new HostExchange);
    hostExchangeInit(exchange.get(), nullptr, 0);
    return exchange;
}

TEST(HostFrameworkTest, RegistryKeepsOrderAndRefusesDuplicatesAndNulls)
{
    // The registry is shared by the whole process; hooks left in it would upset the count of 2 and
    // the order checked below.
    devhost::clearHooks();
    EXPECT_EQ(tavo_hook_register("getA", sendsNothing), 0);
    EXPECT_EQ(tavo_hook_register("setB", setterReply), 0);
    // The duplicate brings a different handler, so the lookup at the end can tell that the first
    // registration stays in force.
    EXPECT_EQ(tavo_hook_register("getA", failsSilently), -1);
    EXPECT_EQ(tavo_hook_register(nullptr, sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("", sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("getC", nullptr), -1);
    std::vector<devhost::RegisteredHook> hooks = devhost::hooksByRegistration();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].name, "getA");
    EXPECT_EQ(hooks[1].name, "setB");
    EXPECT_EQ(hostFindHook("getA"), &sendsNothing);
    EXPECT_EQ(hostFindHook("getC"), nullptr);
}

TEST(HostFrameworkTest, FieldsComeFromTheRequestOrTheDefault)
{
    const HostField fields[] = {{"vlan_id_1", "100"}, {"vlan_tag_2", ""}};
    auto exchange = exchangeOver(fields);
    EXPECT_EQ(hostCallHook(replyWithFields, exchange.get()), 0);
    EXPECT_EQ(exchange->replyKind, HOST_REPLY_CONFIG);
    // The text is taken by replyLength, so the comparison covers exactly the bytes the reply
    // claims.
    EXPECT_EQ(std::string(exchange->replyText, exchange->replyLength), "100|dflt|");
    EXPECT_EQ(exchange->faultCount, 0);
    // Outside a handler call there is no request: the default, never null.
    EXPECT_STREQ(websGetVar(hostRequestOf(exchange.get()), "vlan_id_1", "0"), "0");
    EXPECT_STREQ(websGetVar(hostRequestOf(exchange.get()), "vlan_id_1", nullptr), "");
    EXPECT_EQ(ERR_MSG("late"), -1);
}

TEST(HostFrameworkTest, RepliesWithAnotherRequestsHandlesAreRefused)
{
    auto exchange = emptyExchange();
    hostCallHook(repliesWithOtherHandles, exchange.get());
    // The handler's return value is not looked at: the refusal shows in the exchange, as no reply
    // counted and one fault recorded.
    EXPECT_EQ(exchange->replyCount, 0);
    ASSERT_EQ(exchange->faultCount, 1);
    EXPECT_STREQ(hostFaultText(exchange->faults[0]),
                 "websGetCfgResponse with the handles of another request");
    // The exchange whose handles were borrowed must not receive the reply either.
    EXPECT_EQ(other.replyCount, 0);
}

// Two requests served at once: each ERR_MSG lands in the exchange of its own thread.
std::mutex meetLock;
std::condition_variable meetChange;
// Guarded by meetLock while the handlers run; the test reads it without the lock only after
// joining both threads.
int arrived = 0;

// Keeps both threads inside their handler calls before either reports. If the current exchange
// were one variable for the process, the later call would have replaced the earlier one's by then
// and a message would land in the wrong exchange. The wait gives up after 5 seconds, so a partner
// that never comes can't hang the test.
int failsAfterMeeting(void *, void *request, void *)
{
    std::unique_lock<std::mutex> guard(meetLock);
    ++arrived;
    meetChange.notify_all();
    meetChange.wait_for(guard, std::chrono::seconds(5), [] { return arrived == 2; });
    // Released first, so that the two ERR_MSG calls may overlap.
    guard.unlock();
    ERR_MSG(websGetVar(request, "message", "none"));
    return -1;
}

TEST(HostFrameworkTest, ErrMsgBelongsToTheRequestOfTheCallingThread)
{
    const HostField firstFields[] = {{"message", "first"}};
    const HostField secondFields[] = {{"message", "second"}};
    auto first = exchangeOver(firstFields);
    auto second = exchangeOver(secondFields);
    std::thread a([&] { hostCallHook(failsAfterMeeting, first.get()); });
    std::thread b([&] { hostCallHook(failsAfterMeeting, second.get()); });
    a.join();
    b.join();
    EXPECT_EQ(arrived, 2);
    // Stops the test unless there is exactly one message, before messages[0] is read.
    ASSERT_EQ(first->messageCount, 1);
    ASSERT_EQ(second->messageCount, 1);
    EXPECT_STREQ(first->messages[0], "first");
    EXPECT_STREQ(second->messages[0], "second");
}

} // namespace
