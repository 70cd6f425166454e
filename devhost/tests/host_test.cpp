// The development host framework and vlancfg-host's parts on their own, with handlers of the
// tests' making: how a request reaches a handler and how its answer becomes an HTTP reply.
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "devhost/app/command_line.h"
#include "devhost/app/hook_runner.h"
#include "devhost/app/request_fields.h"
#include "devhost/host/host_control.h"
#include "devhost/tests/host_process.h"

namespace
{

using devhost::Exchange;

// Asks for a field with a value, one that falls back to a default and one that may be empty. With
// vlan_id_1=100 and an empty vlan_tag_2 the reply is "100|dflt|".
int replyWithFields(void *conn, void *request, void *replyTo)
{
    const char *vid = websGetVar(request, "vlan_id_1", "");
    const char *missing = websGetVar(request, "vlan_tag_1", "dflt");
    const char *tag = websGetVar(request, "vlan_tag_2", "");
    // The first text is still valid after the later fetches.
    std::string text = std::string(vid) + "|" + missing + "|" + tag;
    return websGetCfgResponse(conn, replyTo, text.c_str());
}

// The runner test expects the first text, "30", to come back both inside the reply list and as the
// number restartSeconds.
int setterReply(void *conn, void *, void *replyTo)
{
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

int failsWithMessage(void *, void *, void *)
{
    // The text lives in a local array that is gone when the handler returns, so the error can be
    // reported later only if ERR_MSG keeps a copy.
    char message[100] = "Set VLAN OPMODE error!";
    ERR_MSG(message);
    return -1;
}

// Fails without calling ERR_MSG, which leaves the runner to word the error from the hook's name.
int failsSilently(void *, void *, void *)
{
    return -1;
}

// Reports success but sends no reply, which the runner has to turn into an error. The registry
// test uses it merely as an address to register.
int sendsNothing(void *, void *, void *)
{
    return 0;
}

// Both replies are well formed and the result is 0, so the count of replies is all that gives this
// handler away.
int repliesTwice(void *conn, void *, void *replyTo)
{
    websGetCfgResponse(conn, replyTo, "{}");
    websGetCfgResponse(conn, replyTo, "{}");
    return 0;
}

// An exchange that is never passed to callHook. Its addresses are valid but belong to no running
// request, which is what the handler below needs.
Exchange other;

int repliesWithOtherHandles(void *, void *, void *)
{
    websGetCfgResponse(&other, &other.replyText, "{}");
    return 0;
}

TEST(HostFrameworkTest, RegistryKeepsOrderAndRefusesDuplicatesAndNulls)
{
    // HookRunnerTest fills the same registry with its own hooks, so this test has to start from an
    // empty one to count exactly two.
    devhost::clearHooks();
    EXPECT_EQ(tavo_hook_register("getA", sendsNothing), 0);
    EXPECT_EQ(tavo_hook_register("setB", setterReply), 0);
    // Registered with another handler than the first time, so that findHook below can tell whether
    // the refused call replaced anything.
    EXPECT_EQ(tavo_hook_register("getA", failsSilently), -1);
    EXPECT_EQ(tavo_hook_register(nullptr, sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("", sendsNothing), -1);
    EXPECT_EQ(tavo_hook_register("getC", nullptr), -1);
    std::vector<devhost::RegisteredHook> hooks = devhost::registeredHooks();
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
    EXPECT_EQ(devhost::callHook(replyWithFields, exchange), 0);
    EXPECT_EQ(exchange.replyKind, devhost::ReplyKind::CONFIG);
    EXPECT_EQ(exchange.replyText, "100|dflt|");
    EXPECT_TRUE(exchange.faults.empty());
    // Outside a handler call there is no request: the default, never null.
    EXPECT_STREQ(websGetVar(&exchange.fields, "vlan_id_1", "0"), "0");
    // A null default comes back as an empty string, so a handler may build a std::string from the
    // result without a check.
    EXPECT_STREQ(websGetVar(&exchange.fields, "vlan_id_1", nullptr), "");
    // No handler is running on this thread, so there is no request to attach the message to and
    // the call reports -1.
    EXPECT_EQ(ERR_MSG("late"), -1);
}

TEST(HostFrameworkTest, RepliesWithAnotherRequestsHandlesAreRefused)
{
    Exchange exchange;
    devhost::callHook(repliesWithOtherHandles, exchange);
    // The refused reply must count for neither side: not for the running exchange here, nor for
    // the one whose handles were used, checked at the end.
    EXPECT_EQ(exchange.replyCount, 0);
    EXPECT_EQ(exchange.faults,
              std::vector<std::string>{"websGetCfgResponse with the handles of another request"});
    EXPECT_EQ(other.replyCount, 0);
}

// Two requests served at once: each ERR_MSG lands in the exchange of its own thread.
std::mutex meetLock;
std::condition_variable meetChange;
// Guarded by meetLock while the handlers run; the test reads it after joining both threads.
int arrived = 0;

// Keeps the first request inside its handler until the second is inside too. A single message slot
// shared by the whole process would then mix up the two texts.
int failsAfterMeeting(void *, void *request, void *)
{
    std::unique_lock<std::mutex> guard(meetLock);
    ++arrived;
    meetChange.notify_all();
    // The predicate is tested before sleeping, so a notification sent earlier is not lost. After
    // five seconds the handler goes on alone instead of blocking the test.
    meetChange.wait_for(guard, std::chrono::seconds(5), [] { return arrived == 2; });
    guard.unlock();
    ERR_MSG(websGetVar(request, "message", "none"));
    return -1;
}

TEST(HostFrameworkTest, ErrMsgBelongsToTheRequestOfTheCallingThread)
{
    // The threads use both exchanges by reference, so these must live until the joins below.
    Exchange first;
    Exchange second;
    first.fields = {{"message", "first"}};
    second.fields = {{"message", "second"}};
    std::thread a([&] { devhost::callHook(failsAfterMeeting, first); });
    std::thread b([&] { devhost::callHook(failsAfterMeeting, second); });
    a.join();
    b.join();
    EXPECT_EQ(arrived, 2);
    EXPECT_EQ(first.error, "first");
    EXPECT_EQ(second.error, "second");
}

class RestartTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The restart command is a setting of the whole process, so an empty one is put back for
        // the next test. The error text is required by the call but not looked at.
        std::string error;
        devhost::setRestartCommand({}, &error);
    }

    // run_init_script as the module calls it: in a forked child of this threaded process.
    int runInChild(const char *which)
    {
        // Keeps a second thread alive across the fork. The child goes on with the forking thread
        // alone, so a lock held by another thread at that moment would stay locked there.
        std::thread busy([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        pid_t pid = fork();
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice. Status 3 stands for a failed run_init_script, and -1
        // below for a child ended by a signal.
        if (pid == 0)
            _exit(run_init_script(which) == 0 ? 0 : 3);
        // Reached by the parent alone, since the child has left through _exit; the thread to join
        // does not exist there.
        busy.join();
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The fixture is built anew for each test, so each one gets its own empty folder.
    e2e::TempDir dir;
};

TEST_F(RestartTest, WithoutACommandAppendsATimestampedLine)
{
    std::string log = dir.file("restart.log");
    devhost::setRestartLog(log);
    // Taken before both runs, so the logged time can be compared with it further down.
    time_t before = time(nullptr);
    EXPECT_EQ(runInChild("all"), 0);
    EXPECT_EQ(runInChild("all"), 0);
    std::string text = e2e::readFile(log);
    std::smatch parts;
    // Matches a whole line with its newline; the six groups are the date and time parts. The
    // search stops at the first match, so the time check covers the first run's line.
    const std::regex line(
        R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z run_init_script all \(pid \d+\)\n)");
    ASSERT_TRUE(std::regex_search(text, parts, line)) << text;
    struct tm when = {};
    // struct tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
    when.tm_year = std::stoi(parts[1]) - 1900;
    when.tm_mon = std::stoi(parts[2]) - 1;
    when.tm_mday = std::stoi(parts[3]);
    when.tm_hour = std::stoi(parts[4]);
    when.tm_min = std::stoi(parts[5]);
    when.tm_sec = std::stoi(parts[6]);
    // The Z in the line means UTC, hence timegm and not mktime, which would apply the local time
    // zone. Five seconds leave room for a slow fork.
    EXPECT_LE(std::abs(static_cast<long>(timegm(&when) - before)), 5) << text;
    // Two line ends after two runs show that the second run appended to the log instead of
    // replacing it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(RestartTest, CommandRunsWithTheArgumentAppendedAndNoShell)
{
    std::string script = dir.file("restart.sh");
    // The script writes each argument followed by a bar into the file args beside itself. The bars
    // show where one argument ends, and mode 0755 lets it be run directly.
    e2e::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n", 0755);
    std::string error;
    // A shell would split the first argument and expand the second, so both arriving unchanged
    // shows that none is involved. The argument of run_init_script comes last, giving "two
    // words|$HOME|all|".
    ASSERT_TRUE(devhost::setRestartCommand({script, "two words", "$HOME"}, &error)) << error;
    EXPECT_EQ(runInChild("all"), 0);
    EXPECT_EQ(e2e::readFile(dir.file("args")), "two words|$HOME|all|");

    // A name without a slash is looked up in PATH. The program exits with a failure,
    // run_init_script passes that on, and the child ends with 3.
    ASSERT_TRUE(devhost::setRestartCommand({"false"}, &error)) << error;
    EXPECT_EQ(runInChild("all"), 3);
    // A program that does not exist is refused when the command is set, before any restart is
    // asked for.
    EXPECT_FALSE(devhost::setRestartCommand({dir.file("missing")}, &error));
    EXPECT_EQ(error, "restart command: no program " + dir.file("missing") + " to run");
    EXPECT_FALSE(devhost::setRestartCommand({"no-such-program-here"}, &error));
}

class HookRunnerTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Runs once before the first test of the suite. Names left by earlier tests would make the
        // registrations below fail as duplicates, so they are cleared first.
        devhost::clearHooks();
        tavo_hook_register("getFields", replyWithFields);
        tavo_hook_register("setOk", setterReply);
        tavo_hook_register("setFails", failsWithMessage);
        tavo_hook_register("getFailsSilently", failsSilently);
        tavo_hook_register("getNothing", sendsNothing);
        tavo_hook_register("getTwice", repliesTwice);
    }

    devhost::HookRunner runner{false};
};

struct OutcomeCase {
    const char *hook;
    int status;
    std::string body;
};

TEST_F(HookRunnerTest, HandlerResultsBecomeStatusAndBody)
{
    // A result of 0 is not enough for status 200: getNothing and getTwice return 0 and still give
    // 500, because exactly one reply is expected. A name that is not registered gives 404 without
    // any handler being called.
    const OutcomeCase cases[] = {
        {"getFields", 200, "7|dflt|"},
        {"setOk", 200, "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30}"},
        {"setFails", 500, "{\"error\":\"Set VLAN OPMODE error!\"}"},
        {"getFailsSilently", 500, "{\"error\":\"getFailsSilently failed without a message\"}"},
        {"getNothing", 500, "{\"error\":\"getNothing sent no reply\"}"},
        {"getTwice", 500, "{\"error\":\"getTwice replied 2 times\"}"},
        {"getMissing", 404, "{\"error\":\"no hook named \\\"getMissing\\\"\"}"},
    };
    for (const OutcomeCase &c : cases) {
        SCOPED_TRACE(c.hook);
        // Each hook gets the same single field. Only getFields reads it, and both names missing
        // from the request fall back to their defaults, which gives "7|dflt|".
        devhost::HookOutcome outcome = runner.run(c.hook, {{"vlan_id_1", "7"}});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.body, c.body);
        // The error text must be set exactly when the status is not 200, so callers can go by
        // either one.
        EXPECT_EQ(outcome.error.empty(), c.status == 200);
    }
}

// Handlers that note how many of them run at once.
std::atomic<int> settersInside{0};
std::atomic<int> gettersInside{0};
// Counts breaches instead of failing inside the handlers, so the test can check one number after
// the threads have ended.
std::atomic<int> overlaps{0};

int setterAlone(void *conn, void *, void *replyTo)
{
    // The increment returns the new value, so 1 means that no other setter is inside.
    if (++settersInside != 1 || gettersInside != 0)
        ++overlaps;
    // Staying inside for a millisecond gives other threads time to enter if nothing holds them
    // back; the second look then finds a getter that came in meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (gettersInside != 0)
        ++overlaps;
    --settersInside;
    websSetCfgResponse(conn, replyTo, "30", "reserv");
    return 0;
}

int getterCounting(void *conn, void *, void *replyTo)
{
    // Announces itself before looking for setters, in the same order as the setter does, so that
    // of two overlapping handlers at least one sees the other. Several getters at once are allowed
    // and not counted.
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
    std::vector<std::thread> threads;
    // Six threads make 30 calls each. In any 30 consecutive values of t + i ten are divisible by
    // 3, so 60 calls go to the setter and 120 to the getter. The offset t makes the threads start
    // at different points of the pattern, and t is captured by value because the loop changes it.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i)
                runner.run((t + i) % 3 == 0 ? "setAlone" : "getCounting", {});
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

// Waits inside for a second getter, which only comes when getters run side by side.
std::mutex pairLock;
std::condition_variable pairChange;
// Guarded by pairLock. It is only counted up, so whoever arrives second finds the condition
// already met.
int gettersArrived = 0;

int getterInPairs(void *conn, void *, void *replyTo)
{
    std::unique_lock<std::mutex> guard(pairLock);
    ++gettersArrived;
    pairChange.notify_all();
    // Waiting releases pairLock, which lets the second getter in to raise the count. If getters
    // were run one after another, the first would give up after five seconds and reply "alone".
    bool paired =
        pairChange.wait_for(guard, std::chrono::seconds(5), [] { return gettersArrived >= 2; });
    websGetCfgResponse(conn, replyTo, paired ? "paired" : "alone");
    return 0;
}

TEST_F(HookRunnerTest, GettersRunSideBySide)
{
    tavo_hook_register("getInPairs", getterInPairs);
    // Each thread writes its own element, so no lock is needed; the joins come before the reads.
    std::string bodies[2];
    std::thread first([&] { bodies[0] = runner.run("getInPairs", {}).body; });
    std::thread second([&] { bodies[1] = runner.run("getInPairs", {}).body; });
    first.join();
    second.join();
    // Both replies are checked because getters run in turn would still let the later one find two
    // arrivals and answer "paired".
    EXPECT_EQ(bodies[0], "paired");
    EXPECT_EQ(bodies[1], "paired");
}

struct FieldsCase {
    const char *name;
    std::string query; // as sent, still encoded
    const char *contentType;
    std::string body;
    devhost::Fields fields; // what the hook sees when taken
    int status;             // 0: taken
    const char *message;
};

TEST(RequestFieldsTest, TakesEachNameOnceFromTheQueryAndTheBodyOrSaysWhatIsWrong)
{
    // The cases below keep pointers from form.c_str(), so this string must stay unchanged as long
    // as they are used.
    const std::string form = "application/x-www-form-urlencoded";
    // In "n%41me=a+b%2fc%2F%3d=" only the first '=' separates: %41 becomes A, '+' a blank, both
    // slash codes '/', and %3d '=', giving nAme with "a b/c/==". Names are compared after
    // decoding, so "a=1&%61=1" gives the field a twice. Texts with a raw NUL are built with an
    // explicit length, since a plain literal would be cut there: "a=1" and its NUL make 4 bytes.
    // Among JSON values, true becomes "1" and false "0", while null and lists are refused.
    const FieldsCase cases[] = {
        {"query only", "a=1&b=", "", "", {{"a", "1"}, {"b", ""}}, 0, ""},
        {"a name without '=' and empty pairs", "&a&&b=2&", "", "", {{"a", ""}, {"b", "2"}}, 0, ""},
        {"decoding: '+', hex digits in either case, '=' in a value",
         "n%41me=a+b%2fc%2F%3d=",
         "",
         "",
         {{"nAme", "a b/c/=="}},
         0,
         ""},
        {"query and form body",
         "a=1",
         "application/x-www-form-urlencoded",
         "b=2&c=%20",
         {{"a", "1"}, {"b", "2"}, {"c", " "}},
         0,
         ""},
        {"form type in capitals with a parameter",
         "",
         "Application/X-WWW-Form-Urlencoded; charset=UTF-8",
         "a=1",
         {{"a", "1"}},
         0,
         ""},
        {"JSON body beside the query",
         "q=1",
         "application/json; charset=utf-8",
         "{\"a\":\"x\",\"n\":100,\"neg\":-3,\"f\":1.5,\"t\":true,\"no\":false}",
         {{"q", "1"},
          {"a", "x"},
          {"n", "100"},
          {"neg", "-3"},
          {"f", "1.5"},
          {"t", "1"},
          {"no", "0"}},
         0,
         ""},
        {"JSON type in capitals", "", "Application/JSON", "{\"a\":\"1\"}", {{"a", "1"}}, 0, ""},
        {"an escaped backslash before u0000 is no NUL",
         "",
         "application/json",
         "{\"a\":\"\\\\u0000\"}",
         {{"a", "\\u0000"}},
         0,
         ""},
        {"empty body of any type", "a=1", "text/plain", "", {{"a", "1"}}, 0, ""},
        {"a name twice in the query", "a=1&a=2", "", "", {}, 400, "field \"a\" given twice"},
        {"the same pair twice", "a=1&a=1", "", "", {}, 400, "field \"a\" given twice"},
        {"a name twice, once encoded", "a=1&%61=1", "", "", {}, 400, "field \"a\" given twice"},
        {"a name in the query and the form body",
         "a=1",
         form.c_str(),
         "a=2",
         {},
         400,
         "field \"a\" given twice"},
        {"a name twice in the form body",
         "",
         form.c_str(),
         "a=1&a=2",
         {},
         400,
         "field \"a\" given twice"},
        {"a name in the query and the JSON body",
         "a=1",
         "application/json",
         "{\"a\":\"2\"}",
         {},
         400,
         "field \"a\" given twice"},
        {"a member twice in the JSON body",
         "",
         "application/json",
         "{\"a\":1,\"a\":1}",
         {},
         400,
         "field \"a\" given twice"},
        {"%zz",
         "a=%zz1",
         "",
         "",
         {},
         400,
         "bad percent-encoding \"%zz\" in the query: '%' must be followed by two hex digits"},
        {"a trailing %",
         "a=1%",
         "",
         "",
         {},
         400,
         "bad percent-encoding \"%\" in the query: '%' must be followed by two hex digits"},
        {"one hex digit at the end",
         "a=%4",
         "",
         "",
         {},
         400,
         "bad percent-encoding \"%4\" in the query: '%' must be followed by two hex digits"},
        {"a bad % in a name of the form body",
         "",
         form.c_str(),
         "a%g1=1",
         {},
         400,
         "bad percent-encoding \"%g1\" in the body: '%' must be followed by two hex digits"},
        {"%u escapes are not taken",
         "a=%u0041",
         "",
         "",
         {},
         400,
         "bad percent-encoding \"%u0\" in the query: '%' must be followed by two hex digits"},
        {"%00 in a value", "a=1%00x", "", "", {}, 400, "field \"a\" holds a NUL byte"},
        {"%00 in a name", "a%00b=1", "", "", {}, 400, "a field name holds a NUL byte"},
        {"%00 in the form body",
         "",
         form.c_str(),
         "a=%00",
         {},
         400,
         "field \"a\" holds a NUL byte"},
        {"a raw NUL in the query",
         std::string("a=1\0", 4),
         "",
         "",
         {},
         400,
         "a NUL byte in the query"},
        {"a raw NUL in the form body",
         "",
         form.c_str(),
         std::string("a=1\0x", 5),
         {},
         400,
         "a NUL byte in the body"},
        {"a raw NUL in the JSON body",
         "",
         "application/json",
         std::string("{\"a\":\"\0\"}", 9),
         {},
         400,
         "a NUL byte in the body"},
        {"\\u0000 in a JSON value",
         "",
         "application/json",
         "{\"a\":\"1\\u0000x\"}",
         {},
         400,
         "a NUL character (\\u0000) in the JSON body"},
        {"\\u0000 in a JSON name",
         "",
         "application/json",
         "{\"a\\u0000b\":1}",
         {},
         400,
         "a NUL character (\\u0000) in the JSON body"},
        {"a field without a name", "=1", "", "", {}, 400, "a field without a name in the query"},
        {"JSON that does not parse",
         "",
         "application/json",
         "{",
         {},
         400,
         "the body is not valid JSON"},
        {"JSON followed by more text",
         "",
         "application/json",
         "{\"a\":1}}",
         {},
         400,
         "the body is not valid JSON"},
        {"JSON member without a name",
         "",
         "application/json",
         "{\"\":0}",
         {},
         400,
         "a field without a name in the body"},
        {"JSON list",
         "",
         "application/json",
         "[]",
         {},
         400,
         "the JSON body must be an object of fields"},
        {"JSON null member",
         "",
         "application/json",
         "{\"a\":null}",
         {},
         400,
         "field \"a\" must be a string, a number or a boolean"},
        {"JSON nested",
         "",
         "application/json",
         "{\"a\":[1]}",
         {},
         400,
         "field \"a\" must be a string, a number or a boolean"},
        {"another type",
         "",
         "text/plain",
         "a=1",
         {},
         415,
         "the body must be form-encoded (application/x-www-form-urlencoded) or a JSON object "
         "(application/json)"},
    };
    for (const FieldsCase &c : cases) {
        SCOPED_TRACE(c.name);
        devhost::Fields fields;
        // Status 0 marks an accepted request in the table, so a refusal has to set a real status
        // to pass the check below.
        devhost::FieldsProblem problem{0, ""};
        const bool taken =
            devhost::collectFields(c.query, c.contentType, c.body, &fields, &problem);
        EXPECT_EQ(taken, c.status == 0) << problem.message;
        // The fields are compared only after success; what a refused request leaves in them is not
        // part of the expectation.
        if (taken) {
            EXPECT_EQ(fields, c.fields);
        } else {
            EXPECT_EQ(problem.status, c.status);
            EXPECT_EQ(problem.message, c.message);
        }
    }
}

struct WordsCase {
    const char *command;
    std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsWordsWithoutAShell)
{
    // Quotes and backslashes group characters, but '$' and '>' stay plain text. In the last case
    // the single quotes inside double quotes are kept, the backslash holds "d e" together, and ''
    // yields an empty word instead of nothing.
    const WordsCase cases[] = {
        {"", {}},
        {"  /sbin/init.sh  ", {"/sbin/init.sh"}},
        {"touch /tmp/a b", {"touch", "/tmp/a", "b"}},
        {"sh -c 'echo $0 > x'", {"sh", "-c", "echo $0 > x"}},
        {"a \"b 'c'\" d\\ e ''", {"a", "b 'c'", "d e", ""}},
    };
    for (const WordsCase &c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(devhost::splitWords(c.command, &words, &error)) << c.command;
        EXPECT_EQ(words, c.words) << c.command;
    }
    std::vector<std::string> words;
    std::string error;
    // An open quote refuses the whole command, and the message names both the quote character and
    // the command as given.
    EXPECT_FALSE(devhost::splitWords("echo 'open", &words, &error));
    EXPECT_EQ(error, "unterminated ' in \"echo 'open\"");
}

// When ok is false, host and port are placeholders that the test does not compare.
struct ListenCase {
    const char *text;
    bool ok;
    const char *host;
    int port;
};

TEST(CommandLineTest, ParsesTheListenAddress)
{
    const ListenCase cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {":9000", true, "127.0.0.1", 9000},
        {"[::1]:80", true, "::1", 80},
        {"localhost", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
    };
    for (const ListenCase &c : cases) {
        std::string host;
        // Starts at -1, so the case with port 0 passes only if parseListen really stored the
        // value.
        int port = -1;
        std::string error;
        EXPECT_EQ(devhost::parseListen(c.text, &host, &port, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

} // namespace
