// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host under bad input and load: the real vlancfg-host with the real module,
// driven over loopback with raw bytes no browser would send, with clients that stall, with many
// connections at once, and with a load client in a process of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "devhost/app/request_fields.h"
#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"

extern char **environ;

// The host is built with the same sanitizer flags as this test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool HOST_UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool HOST_UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool HOST_UNDER_ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool HOST_UNDER_ADDRESS_SANITIZER = false;
#endif

namespace
{

using e2e::HostProcess;
using e2e::isErrorObject;
using e2e::TempDir;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A loopback connection written and read with plain sockets, so that any bytes can be sent.
using RawConnection = e2e::RawClient;

// "HTTP/1.1 413 Payload Too Large\r\n...": 413; 0 for no answer.
int statusOf(const std::string &response)
{
    if (response.compare(0, 9, "HTTP/1.1 ") != 0)
        return 0;
    return atoi(response.c_str() + 9);
}

std::string bodyOf(const std::string &response)
{
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? "" : response.substr(end + 4);
}

// The answer to one request on a connection of its own.
std::string exchange(int port, const std::string &request, std::chrono::seconds timeout = 10s)
{
    RawConnection connection(port);
    std::string received;
    if (!connection.connected() || !connection.send(request))
        return received;
    connection.readToClose(Clock::now() + timeout, &received);
    return received;
}

std::string errorText(const std::string &body)
{
    cJSON *root = cJSON_Parse(body.c_str());
    const cJSON *error = cJSON_GetObjectItemCaseSensitive(root, "error");
    std::string text = cJSON_IsString(error) ? error->valuestring : "";
    cJSON_Delete(root);
    return text;
}

long vmRssKiB(pid_t pid)
{
    std::string status = e2e::readFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

std::string get(const std::string &request)
{
    return request + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

std::string post(const std::string &path, const std::string &contentType, const std::string &body)
{
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string headers(int count, size_t valueLength)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Filler-" + std::to_string(i) + ": " + std::string(valueLength, 'v') + "\r\n";
    return lines;
}

// A literal with the NUL bytes inside it kept.
template <size_t SIZE> std::string withNul(const char (&text)[SIZE])
{
    return std::string(text, SIZE - 1);
}

const std::string FORM = "application/x-www-form-urlencoded";
const std::string SWITCH_OFF = "{\n\t\"vlanEnabled\":\t\"0\"\n}";
const std::string SWITCH_ON = "{\n\t\"vlanEnabled\":\t\"1\"\n}";

class RobustnessTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(host.start(args(), dir)) << host.err(); }

    void TearDown() override
    {
        if (host.pid() > 0) {
            EXPECT_EQ(host.stop(SIGTERM), 0) << host.err();
        }
    }

    virtual std::vector<std::string> args() const { return {"--store", dir.file("store.json")}; }

    std::string answer(const std::string &request) { return exchange(host.port(), request); }

    // The host still answers an ordinary request as before.
    void expectServing(const std::string &why)
    {
        const std::string response = answer(get("GET /api/getVlan8021Q_Config"));
        EXPECT_EQ(statusOf(response), 200) << "after " << why << ": " << response;
        EXPECT_NE(bodyOf(response).find("\"portNum\":\"17\""), std::string::npos);
    }

    std::string settings() { return bodyOf(answer(get("GET /store"))); }

    TempDir dir;
    HostProcess host;
};

struct BadInput {
    const char *name;
    std::string request;
    int status;                        // what the host must answer
    std::string error = "";            // when not empty, the error text the answer must carry
    const char *switchAfter = nullptr; // when set, what getVlanConfig reports afterwards
    const char *allow = "GET, POST";   // the Allow header of a 405
    std::string body = "";             // when not empty, the whole body of the answer
    double within = 0;                 // when set, the seconds the answer may take at most
};

// A setter whose Content-Length is past the body limit, with the body not yet all sent: refused
// at once, not after the body's read timeout of 5 s.
BadInput lengthOverTheLimit(const char *name, const char *length)
{
    BadInput refused = {name,
                        "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                            FORM + "\r\nContent-Length: " + length + "\r\n\r\nvlanEnabled=1",
                        413, "request body too large"};
    refused.body = "{\"error\":\"request body too large\"}";
    refused.within = 2.5;
    return refused;
}

// A request to path whose fields the host must refuse: the status and message are those of the
// request-field rules, which request_fields_test.cpp tables. No content type: the query alone.
BadInput refusedFields(const char *name, const std::string &path, const std::string &contentType,
                       const std::string &body)
{
    size_t question = path.find('?');
    const std::string query = question == std::string::npos ? "" : path.substr(question + 1);
    devhost::Fields fields;
    devhost::HttpAnswer problem;
    EXPECT_FALSE(devhost::collectFields(query, contentType, body, &fields, &problem)) << name;
    return {name, contentType.empty() ? get("POST " + path) : post(path, contentType, body),
            problem.status, problem.error};
}

// A request with any method, a body and its type.
std::string send(const std::string &method, const std::string &path, const std::string &contentType,
                 const std::string &body)
{
    std::string request = post(path, contentType, body);
    return method + request.substr(request.find(' '));
}

// The value of header name in a raw response, or "" when it has none.
std::string headerOf(const std::string &response, const std::string &name)
{
    e2e::RawResponse answer;
    answer.head = response.substr(0, response.find("\r\n\r\n"));
    return e2e::headerValue(answer, name);
}

TEST_F(RobustnessTest, BadInputGetsAClear4xxAndTheHostKeepsServing)
{
    const std::string contentLengthTwice =
        "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 13\r\n"
        "Content-Length: 13\r\n\r\nvlanEnabled=1";
    const BadInput cases[] = {
        {"a header line over 8 KB",
         "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers(1, 10000) +
             "Connection: close\r\n\r\n",
         400},
        {"headers of 1.6 MB in all",
         "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers(200, 8000) +
             "Connection: close\r\n\r\n",
         431, "request headers too large: at most 16384 bytes in all"},
        {"headers just over 16 KiB in all, on a static file",
         "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers(3, 5500) +
             "Connection: close\r\n\r\n",
         431},
        {"a request line over 8 KB",
         get("POST /api/setVlanConfig?vlanEnabled=" + std::string(9000, '1')), 414,
         "request line too long: at most 8192 bytes"},
        {"a field name over 8 KB", get("POST /api/setVlanConfig?" + std::string(9000, 'n') + "=1"),
         414},
        {"a request line that is no request", "HELLO\r\n\r\n", 400},
        {"a request line without a version", "GET /api/getVlanConfig\r\n\r\n", 400},
        {"a NUL byte in the request line",
         withNul(
             "GET /api/getVlan\0Config HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"),
         400},
        {"an encoded path that names no hook", get("GET /api/%zz"), 404},
        {"a Content-Length that is no number",
         "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
         "close\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: twelve\r\n\r\nvlanEnabled=1",
         400, "Content-Length \"twelve\" is not a number"},
        {"a Content-Length given twice", contentLengthTwice, 400, "Content-Length given twice"},
        refusedFields("an encoded NUL byte in a value", "/api/setVlanConfig?vlanEnabled=1%00x", "",
                      ""),
        refusedFields("an encoded NUL byte in a name", "/api/setVlanConfig?vlan%00Enabled=1", "",
                      ""),
        refusedFields("a NUL byte in a form body", "/api/setVlanConfig", FORM,
                      withNul("vlanEnabled=1\0x")),
        refusedFields("a NUL character in a JSON string", "/api/setVlanConfig", "application/json",
                      "{\"vlanEnabled\":\"1\\u0000x\"}"),
        {"a percent sign without two hex digits", get("POST /api/setVlanConfig?vlanEnabled=%zz1"),
         400},
        {"a percent sign at the end", get("POST /api/setVlanConfig?vlanEnabled=1%"), 400},
        refusedFields("a percent sign with one hex digit", "/api/setVlanConfig", FORM,
                      "vlanEnabled=%4"),
        refusedFields("a field given twice in the query",
                      "/api/setVlanConfig?vlanEnabled=1&vlanEnabled=0", "", ""),
        refusedFields("a field given twice in a form body", "/api/setVlanConfig", FORM,
                      "vlanEnabled=1&vlanEnabled=0"),
        refusedFields("a field in the query and in the body", "/api/setVlanConfig?vlanEnabled=1",
                      FORM, "vlanEnabled=1"),
        refusedFields("a member given twice in a JSON body", "/api/setVlanConfig",
                      "application/json", "{\"vlanEnabled\":1,\"vlanEnabled\":0}"),
        refusedFields("JSON that does not parse", "/api/setVlanConfig", "application/json",
                      "{\"vlanEnabled\":"),
        refusedFields("JSON that is no object", "/api/setVlanConfig", "application/json", "[1]"),
        refusedFields("JSON that is not flat", "/api/setVlanConfig", "application/json",
                      "{\"vlanEnabled\":{\"on\":1}}"),
        refusedFields("a body of another type", "/api/setVlanConfig", "text/plain",
                      "vlanEnabled=1"),
        // What the host refuses before the fields.
        {"an unknown hook", get("GET /api/noSuchHook"), 404, "no hook named \"noSuchHook\""},
        {"an unknown path", get("GET /nothing/here"), 404, "not found"},
        {"PUT", send("PUT", "/api/getVlanConfig", "application/json", "{}"), 405,
         "method not allowed: use GET or POST"},
        {"DELETE", send("DELETE", "/api/setVlanConfig", FORM, ""), 405,
         "method not allowed: use POST", nullptr, "POST"},
        {"a JSON body over the limit",
         post("/api/setVlanConfig", "application/json",
              "{\"vlanEnabled\":\"" + std::string(9000, '1') + "\"}"),
         413, "request body too large"},
        {"a form body over the limit",
         post("/api/setVlanConfig", FORM, "vlanEnabled=" + std::string(9000, '1')), 413,
         "request body too large"},
        lengthOverTheLimit("a length one past the limit", "8193"),
        lengthOverTheLimit("a length of eleven digits", "99999999999"),
        // Media types are case-insensitive: the body must be taken, not dropped.
        {"a form type in capitals",
         post("/api/setVlanConfig", "Application/X-WWW-Form-Urlencoded", "vlanEnabled=1"), 200, "",
         SWITCH_ON.c_str()},
        {"a form type with a charset",
         post("/api/setVlanConfig", FORM + "; charset=utf-8", "vlanEnabled=0"), 200, "",
         SWITCH_OFF.c_str()},
        // Long but within the limits: served as any other request.
        {"a field name of 7000 characters",
         get("POST /api/setVlanConfig?" + std::string(7000, 'n') + "=1&vlanEnabled=0"), 200, "",
         SWITCH_OFF.c_str()},
        {"a value of 8000 digits",
         post("/api/setVlanConfig", FORM, "vlanEnabled=" + std::string(7999, '0') + "1"), 200, "",
         SWITCH_ON.c_str()},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        // The switch starts from the other position, so that only this request can set it.
        if (c.switchAfter != nullptr) {
            const bool on = c.switchAfter == SWITCH_ON;
            ASSERT_EQ(statusOf(answer(get(std::string("POST /api/setVlanConfig?vlanEnabled=") +
                                          (on ? "0" : "1")))),
                      200);
        }
        const std::string before = settings();
        const auto sent = Clock::now();
        const std::string response = answer(c.request);
        if (c.within > 0) {
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), c.within);
        }
        EXPECT_EQ(statusOf(response), c.status) << response;
        if (!c.body.empty()) {
            EXPECT_EQ(bodyOf(response), c.body);
        }
        if (c.status >= 400) {
            EXPECT_TRUE(isErrorObject(bodyOf(response))) << response;
            EXPECT_EQ(headerOf(response, "Content-Type"), "application/json") << response;
            EXPECT_EQ(settings(), before) << "a refused request changed the store";
        }
        if (c.status == 405) {
            EXPECT_EQ(headerOf(response, "Allow"), c.allow) << response;
        }
        if (!c.error.empty()) {
            EXPECT_EQ(errorText(bodyOf(response)), c.error) << response;
        }
        if (c.switchAfter != nullptr) {
            EXPECT_EQ(bodyOf(answer(get("GET /api/getVlanConfig"))), c.switchAfter);
        }
        expectServing(c.name);
    }
}

// The deadlines of the head and the body (10 s and 5 s), shorter: the same events, sooner.
constexpr double HEAD_DEADLINE = 2.0;

class StalledClientTest : public RobustnessTest
{
  protected:
    std::vector<std::string> args() const override
    {
        return {"--store", dir.file("store.json"), "--deadline-ms",
                std::to_string(static_cast<int>(HEAD_DEADLINE * 1000))};
    }
};

// Seconds after a start.
Clock::time_point after(Clock::time_point start, double seconds)
{
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clients that stall are dropped at their deadline (the head's, and the body's after its head);
// none holds up the others meanwhile, and none is lost. The head's deadline counts from the
// connection's opening, however slowly the head comes: a head that trickles in is cut then with
// a 408, and a connection that sent nothing is closed then without an answer.
TEST_F(StalledClientTest, AreDroppedAtTheirDeadlineAndOthersAreServed)
{
    // As many as a pool of request threads would have had on a 2-core machine.
    const int stalled = 8;
    const std::string before = settings();
    const auto start = Clock::now();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < stalled; ++i) {
        slow.push_back(std::make_unique<RawConnection>(host.port()));
        ASSERT_TRUE(slow.back()->connected());
        // Half a request line, half a set of headers, or a body that never comes.
        const std::string parts[] = {
            "GET /api/getVlan",
            "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n",
            "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\nvlanEn",
            "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/json\r\nContent-Length: 99999999999\r\n\r\n{",
        };
        ASSERT_TRUE(slow.back()->send(parts[i % 4]));
    }
    auto secondsSinceStart = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    RawConnection trickling(host.port());
    RawConnection idle(host.port());
    ASSERT_TRUE(trickling.connected() && idle.connected());
    ASSERT_TRUE(trickling.send("GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    std::string trickled;
    double cutAfter = -1;
    // A byte every half second, until the host answers or closes.
    std::thread trickle([&] {
        while (secondsSinceStart() < HEAD_DEADLINE + 10 &&
               !trickling.readToClose(Clock::now() + 500ms, &trickled) && trickled.empty())
            trickling.send("x");
        cutAfter = secondsSinceStart();
        trickling.readToClose(Clock::now() + 5s, &trickled);
    });

    httplib::Client client("127.0.0.1", host.port());
    client.set_connection_timeout(10);
    client.set_read_timeout(20);
    auto res = client.Get("/api/getVlanConfig");
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Well before any deadline, with slack for a busy machine.
    EXPECT_LT(waited, 0.75 * HEAD_DEADLINE);
    RecordProperty("ordinary_request_waited_ms", static_cast<int>(waited * 1000));

    std::string idleReceived;
    EXPECT_TRUE(idle.readToClose(after(start, HEAD_DEADLINE + 6), &idleReceived))
        << "an idle connection stays open";
    const double idleClosedAfter = secondsSinceStart();
    EXPECT_EQ(idleReceived, "");
    EXPECT_GE(idleClosedAfter, 0.9 * HEAD_DEADLINE);

    for (int i = 0; i < stalled; ++i) {
        SCOPED_TRACE("stalled client " + std::to_string(i));
        std::string received;
        EXPECT_TRUE(slow[i]->readToClose(after(start, HEAD_DEADLINE + 5), &received))
            << "never dropped";
        // Dropped with an answer of its own, or silently before a request line came.
        if (!received.empty()) {
            int status = statusOf(received);
            EXPECT_TRUE(status >= 400 && status < 500) << received;
            // A body or a head short when its deadline came: 408; a length over the limit: 413.
            if (i % 4 == 2) {
                EXPECT_EQ(status, 408) << received;
                EXPECT_TRUE(isErrorObject(bodyOf(received))) << received;
            }
            if (i % 4 == 3) {
                EXPECT_EQ(status, 413);
            }
        }
    }
    trickle.join();
    EXPECT_GE(cutAfter, 0.9 * HEAD_DEADLINE);
    EXPECT_LE(cutAfter, HEAD_DEADLINE + 6);
    EXPECT_EQ(statusOf(trickled), 408) << trickled;
    EXPECT_TRUE(isErrorObject(bodyOf(trickled))) << trickled;
    EXPECT_EQ(e2e::splitResponses(trickled).size(), 1u) << trickled;
    RecordProperty("trickling_head_cut_ms", static_cast<int>(cutAfter * 1000));
    // None of the stalled setters ran.
    EXPECT_EQ(settings(), before);
    expectServing("stalled clients");
}

TEST_F(RobustnessTest, ManyConnectionsAtOnceAreAllAnswered)
{
    const int connections = 128;
    const std::string paths[] = {"/api/getVlanConfig", "/api/getVlan8021Q_Config",
                                 "/api/getOtherConfig", "/api"};
    std::mutex lock;
    std::condition_variable go;
    bool started = false;
    std::atomic<int> answered{0};
    std::vector<std::string> failures;
    std::vector<std::thread> clients;
    for (int i = 0; i < connections; ++i)
        clients.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> guard(lock);
                go.wait(guard, [&] { return started; });
            }
            const std::string response = exchange(host.port(), get("GET " + paths[i % 4]), 30s);
            if (statusOf(response) == 200 && !bodyOf(response).empty()) {
                ++answered;
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            failures.push_back(paths[i % 4] + ": " + response.substr(0, 80));
        });
    const auto start = Clock::now();
    {
        std::lock_guard<std::mutex> guard(lock);
        started = true;
    }
    go.notify_all();
    for (std::thread &client : clients)
        client.join();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(answered, connections) << ::testing::PrintToString(failures);
    RecordProperty("connections_answered_ms", static_cast<int>(took * 1000));
    expectServing("many connections");
}

struct LoadRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The load client in a process of its own, for `seconds`.
LoadRun runLoadClient(const TempDir &dir, int port, int seconds, int threads)
{
    const std::string out = dir.file("load.out");
    const std::string err = dir.file("load.err");
    LoadRun run;
    const pid_t pid = e2e::spawnProgram(
        {LOAD_CLIENT, std::to_string(port), std::to_string(seconds), std::to_string(threads)}, out,
        err, dir.path());
    if (pid > 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    run.out = e2e::readFile(out);
    run.err = e2e::readFile(err);
    return run;
}

long figure(const std::string &line, const std::string &name)
{
    size_t at = line.find(name + "=");
    return at == std::string::npos ? -1 : atol(line.c_str() + at + name.size() + 1);
}

// Every restart child has ended and been collected.
bool noChildLeft(pid_t pid)
{
    return e2e::waitFor([&] { return e2e::childrenOf(pid).empty(); }, 5s);
}

TEST_F(RobustnessTest, UnderLoadNoRequestFailsNoZombieStaysAndMemoryReturns)
{
    const int threads = 8;
    // Warm up the request threads, the allocator's arenas and the store before the baseline.
    LoadRun warmUp = runLoadClient(dir, host.port(), 1, threads);
    ASSERT_EQ(warmUp.status, 0) << warmUp.out << warmUp.err;
    ASSERT_TRUE(noChildLeft(host.pid()));
    const long baseline = vmRssKiB(host.pid());
    ASSERT_GT(baseline, 0);

    std::atomic<bool> loading{true};
    std::atomic<long> peak{baseline};
    std::atomic<size_t> mostChildren{0};
    std::thread watch([&] {
        while (loading) {
            peak = std::max(peak.load(), vmRssKiB(host.pid()));
            mostChildren = std::max(mostChildren.load(), e2e::childrenOf(host.pid()).size());
            std::this_thread::sleep_for(200ms);
        }
    });
    LoadRun load = runLoadClient(dir, host.port(), 10, threads);
    loading = false;
    watch.join();

    EXPECT_EQ(load.status, 0) << load.out << load.err;
    EXPECT_EQ(figure(load.out, "failed"), 0) << load.out << load.err;
    EXPECT_GT(figure(load.out, "setters"), 0) << load.out;
    EXPECT_TRUE(noChildLeft(host.pid())) << ::testing::PrintToString(e2e::childrenOf(host.pid()));
    // stderr is a file, read as fast as the host writes: none of the load's lines was dropped.
    EXPECT_EQ(host.settledErr().find("lines of output dropped"), std::string::npos);
    const long after = vmRssKiB(host.pid());
    // Back near the level before the load: what the run grew by is not kept. AddressSanitizer
    // keeps freed blocks in quarantine, so there its leak check at the host's exit (TearDown
    // wants exit status 0) stands in for this.
    if (!HOST_UNDER_ADDRESS_SANITIZER) {
        EXPECT_LE(after, baseline + std::max(4096L, baseline / 4))
            << "baseline " << baseline << " KiB, peak " << peak << " KiB";
    }
    expectServing("the load");

    RecordProperty("requests", static_cast<int>(figure(load.out, "requests")));
    RecordProperty("setters", static_cast<int>(figure(load.out, "setters")));
    RecordProperty("rss_baseline_kib", static_cast<int>(baseline));
    RecordProperty("rss_peak_kib", static_cast<int>(peak.load()));
    RecordProperty("rss_after_kib", static_cast<int>(after));
    RecordProperty("most_restart_children", static_cast<int>(mostChildren.load()));
}

} // namespace
