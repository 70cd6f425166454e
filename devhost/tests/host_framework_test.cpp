// The development host framework on its own: the registry, the request fields, the replies and
// whose request an ERR_MSG belongs to.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/host/host_control.h"
#include "devhost/tests/test_handlers.h"

namespace
{

using devhost::Exchange;
using namespace test_handlers;

TEST(HostFrameworkTest, RegistryKeepsOrderAndRefusesDuplicatesAndNulls)
{
    devhost::clearHooks();
    EXPECT_EQ(tavo_hook_register("getA", sendsNothing), 0);
    EXPECT_EQ(tavo_hook_register("setB", setterReply), 0);
    EXPECT_EQ(tavo_hook_register("getA", failsSilently), -1);
    EXPECT_EQ(tavo_hook_register(nullptr, sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("", sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("getC", nullptr), -1);
    std::vector<devhost::RegisteredHook> hooks = devhost::hooksByRegistration();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].name, "getA");
    EXPECT_EQ(hooks[1].name, "setB");
    EXPECT_EQ(devhost::findHook("getA"), &sendsNothing);
    EXPECT_EQ(devhost::findHook("getC"), nullptr);
}

TEST(HostFrameworkTest, FieldsComeFromTheRequestOrTheDefault)
{
    Exchange exchange;
    exchange.fields = {{"vlan_id_1", "100"}, {"vlan_tag_2", ""}};
    EXPECT_EQ(devhost::runHookOnExchange(replyWithFields, exchange), 0);
    EXPECT_EQ(exchange.replyKind, devhost::ReplyKind::CONFIG);
    EXPECT_EQ(exchange.replyText, "100|dflt|");
    EXPECT_TRUE(exchange.faults.empty());
    // Outside a handler call there is no request: the default, never null.
    EXPECT_STREQ(websGetVar(&exchange.fields, "vlan_id_1", "0"), "0");
    EXPECT_STREQ(websGetVar(&exchange.fields, "vlan_id_1", nullptr), "");
    EXPECT_EQ(ERR_MSG("late"), -1);
}

TEST(HostFrameworkTest, RepliesWithAnotherRequestsHandlesAreRefused)
{
    Exchange exchange;
    devhost::runHookOnExchange(repliesWithOtherHandles, exchange);
    EXPECT_EQ(exchange.replyCount, 0);
    EXPECT_EQ(exchange.faults,
              std::vector<std::string>{"websGetCfgResponse with the handles of another request"});
    EXPECT_EQ(other.replyCount, 0);
}

// Two requests served at once: each ERR_MSG lands in the exchange of its own thread.
std::mutex meetLock;
std::condition_variable meetChange;
int arrived = 0;

int failsAfterMeeting(void *, void *request, void *)
{
    std::unique_lock<std::mutex> guard(meetLock);
    ++arrived;
    meetChange.notify_all();
    meetChange.wait_for(guard, std::chrono::seconds(5), [] { return arrived == 2; });
    guard.unlock();
    ERR_MSG(websGetVar(request, "message", "none"));
    return -1;
}

TEST(HostFrameworkTest, ErrMsgBelongsToTheRequestOfTheCallingThread)
{
    Exchange first;
    Exchange second;
    first.fields = {{"message", "first"}};
    second.fields = {{"message", "second"}};
    std::thread a([&] { devhost::runHookOnExchange(failsAfterMeeting, first); });
    std::thread b([&] { devhost::runHookOnExchange(failsAfterMeeting, second); });
    a.join();
    b.join();
    EXPECT_EQ(arrived, 2);
    EXPECT_EQ(first.error, "first");
    EXPECT_EQ(second.error, "second");
}

} // namespace
