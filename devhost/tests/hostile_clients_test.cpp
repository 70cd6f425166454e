// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host under hostile and careless clients, as a page elsewhere, a script or a
// crashed run would treat it: the real vlancfg-host with the real module, driven over loopback
// with plain sockets. Requests written at once, a write side shut after the request, hundreds of
// idle connections, requests from other sites, a host killed and started again on its port while
// its restart child still runs.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"
#include "devhost/tests/raw_host_fixture.h"

namespace
{

using e2e::HostProcess;
using e2e::isErrorObject;
using e2e::RawClient;
using e2e::RawResponse;
using e2e::TempDir;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string SWITCH_OFF = "{\n\t\"vlanEnabled\":\t\"0\"\n}";
const std::string SWITCH_ON = "{\n\t\"vlanEnabled\":\t\"1\"\n}";
const std::string SETTER_REPLY =
    "{\"ok\":true,\"reply\":[\"30\",\"reserv\"],\"restartSeconds\":30,\"committed\":true}";
const std::string FORM = "application/x-www-form-urlencoded";

std::string getRequest(const std::string &path, const std::string &headers = "",
                       const std::string &version = "HTTP/1.1")
{
    return "GET " + path + " " + version + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

std::string postRequest(const std::string &path, const std::string &body,
                        const std::string &headers = "", const std::string &version = "HTTP/1.1")
{
    return "POST " + path + " " + version + "\r\nHost: 127.0.0.1\r\nContent-Type: " + FORM +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

const std::string CLOSE = "Connection: close\r\n";

// The answers to requests written at once on a connection of their own, read until the host
// closes it.
std::vector<RawResponse> answersTo(int port, const std::string &requests,
                                   std::chrono::seconds timeout = 10s)
{
    RawClient client(port);
    std::string received;
    if (!client.connected() || !client.send(requests))
        return {};
    client.readToClose(Clock::now() + timeout, &received);
    return e2e::splitResponses(received);
}

RawResponse answerTo(int port, const std::string &request)
{
    std::vector<RawResponse> answers = answersTo(port, request);
    return answers.empty() ? RawResponse() : answers.front();
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Alive and not yet a zombie.
bool running(pid_t pid)
{
    const std::string stat = e2e::readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

void killWithDescendants(pid_t pid)
{
    kill(pid, SIGSTOP); // no new child meanwhile
    for (const std::string &child : e2e::childrenOf(pid))
        killWithDescendants(atoi(child.c_str()));
    kill(pid, SIGKILL);
}

class HostileClientTest : public e2e::LiveHostTest
{
  protected:
    RawResponse answer(const std::string &request) { return answerTo(host.port(), request); }

    std::string switchState() { return answer(getRequest("/api/getVlanConfig", CLOSE)).body; }
    std::string settings() { return answer(getRequest("/store", CLOSE)).body; }
};

struct PipelineCase {
    const char *name;
    std::vector<std::string> requests; // written at once; the last one asks to close
    std::vector<std::string> bodies;   // of the answers, in the order of the requests
};

TEST_F(HostileClientTest, PipelinedRequestsAreAnsweredInTheirOrder)
{
    const std::string report = answer(getRequest("/api/getVlan8021Q_Config", CLOSE)).body;
    const std::string facts = answer(getRequest("/api/getOtherConfig", CLOSE)).body;
    ASSERT_NE(report.find("\"portNum\":\"17\""), std::string::npos) << report;
    const PipelineCase cases[] = {
        {"three getters",
         {getRequest("/api/getVlanConfig"), getRequest("/api/getOtherConfig"),
          getRequest("/api/getVlan8021Q_Config", CLOSE)},
         {SWITCH_OFF, facts, report}},
        // The setter is applied before the getter behind it is read.
        {"a setter between two getters",
         {getRequest("/api/getVlanConfig"), postRequest("/api/setVlanConfig", "vlanEnabled=1"),
          getRequest("/api/getVlanConfig", CLOSE)},
         {SWITCH_OFF, SETTER_REPLY, SWITCH_ON}},
    };
    for (const PipelineCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        for (const std::string &request : c.requests)
            written += request;
        const std::vector<RawResponse> answers = answersTo(host.port(), written);
        ASSERT_EQ(answers.size(), c.bodies.size());
        for (size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].status, 200) << i;
            EXPECT_EQ(answers[i].body, c.bodies[i]) << i;
        }
    }
}

struct CloseCase {
    const char *name;
    std::string headers; // of the getter
    std::string version;
};

// A close in any Connection line, whichever comes first, ends the connection after its answer:
// the setter written behind it is not read, let alone run.
TEST_F(HostileClientTest, ACloseInAnyConnectionLineEndsTheConnection)
{
    const CloseCase cases[] = {
        {"keep-alive, then close", "Connection: keep-alive\r\nConnection: close\r\n", "HTTP/1.1"},
        {"TE, then close", "TE: trailers\r\nConnection: TE\r\nConnection: close\r\n", "HTTP/1.1"},
        {"keep-alive, then close, in HTTP/1.0", "Connection: keep-alive\r\nConnection: close\r\n",
         "HTTP/1.0"},
        {"close after keep-alive on one line", "Connection: keep-alive, Close\r\n", "HTTP/1.0"},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RawResponse> answers =
            answersTo(host.port(), getRequest("/api/getVlanConfig", c.headers, c.version) +
                                       postRequest("/api/setVlanConfig", "vlanEnabled=1"));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, 200);
        EXPECT_EQ(e2e::headerValue(answers[0], "Connection"), "close");
        EXPECT_EQ(switchState(), SWITCH_OFF);
    }
}

// On a dual-stack socket an IPv4 client arrives at ::ffff:127.0.0.1: that is 127.0.0.1, on
// loopback, under both of its names, and the log names the client as 127.0.0.1.
TEST(DualStackTest, AnIpv4ClientIsServedUnderTheNamesOfLoopback)
{
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0)
        GTEST_SKIP() << "no IPv6 on this machine: " << strerror(errno);
    close(probe);
    TempDir dir;
    HostProcess host;
    ASSERT_TRUE(host.start({"--store", dir.file("store.json")}, dir, "[::]:0")) << host.err();
    const std::string port = std::to_string(host.port());
    const std::string setter = "POST /api/setVlanConfig?vlanEnabled=1 HTTP/1.1\r\n"
                               "Content-Length: 0\r\n" +
                               CLOSE;
    const RawResponse byAddress =
        answerTo(host.port(), "GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                  "\r\n" + CLOSE + "\r\n");
    EXPECT_EQ(byAddress.status, 200) << byAddress.body;
    const RawResponse byName =
        answerTo(host.port(), setter + "Host: localhost:" + port +
                                  "\r\nOrigin: http://localhost:" + port + "\r\n\r\n");
    EXPECT_EQ(byName.status, 200) << byName.body;
    EXPECT_EQ(byName.body, SETTER_REPLY);
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            return host.err().find("\n127.0.0.1 POST /api/setVlanConfig 200") != std::string::npos;
        },
        2s))
        << host.err();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.err();
}

struct HalfCloseCase {
    const char *name;
    std::string request;
    std::string body;
    std::string switchAfter;
};

TEST_F(HostileClientTest, ARequestFollowedByShutdownIsAnsweredBeforeTheHostCloses)
{
    const HalfCloseCase cases[] = {
        {"a getter, HTTP/1.1", getRequest("/api/getVlanConfig"), SWITCH_OFF, SWITCH_OFF},
        {"a getter, HTTP/1.0", getRequest("/api/getVlanConfig", "", "HTTP/1.0"), SWITCH_OFF,
         SWITCH_OFF},
        {"a setter, HTTP/1.1", postRequest("/api/setVlanConfig", "vlanEnabled=1"), SETTER_REPLY,
         SWITCH_ON},
        {"a setter, HTTP/1.0", postRequest("/api/setVlanConfig", "vlanEnabled=0", "", "HTTP/1.0"),
         SETTER_REPLY, SWITCH_OFF},
    };
    for (const HalfCloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(host.port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(c.request));
        client.shutdownWrite();
        std::string received;
        EXPECT_TRUE(client.readToClose(Clock::now() + 10s, &received)) << "never closed";
        const std::vector<RawResponse> answers = e2e::splitResponses(received);
        ASSERT_EQ(answers.size(), 1u) << received;
        EXPECT_EQ(answers[0].status, 200);
        EXPECT_EQ(answers[0].body, c.body);
        EXPECT_EQ(switchState(), c.switchAfter);
    }
}

// The body in chunks: "1\r\nv\r\n1\r\nl\r\n...0\r\n\r\n".
std::string chunked(const std::string &body, size_t chunkSize)
{
    std::string text;
    char size[16];
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        snprintf(size, sizeof size, "%zx", chunk.size());
        text += std::string(size) + "\r\n" + chunk + "\r\n";
    }
    return text + "0\r\n\r\n";
}

struct ChunkedCase {
    const char *name;
    std::string type;
    std::string chunks;
    int status;
    std::string switchAfter; // empty: the store is left as it was
};

// Chunked bodies, which no page sends but any client may, are taken up to the same limit.
TEST_F(HostileClientTest, ChunkedBodiesAreTakenUpToTheLimit)
{
    const ChunkedCase cases[] = {
        {"a form in chunks of one byte", FORM, chunked("vlanEnabled=1", 1), 200, SWITCH_ON},
        {"JSON in two chunks", "application/json", chunked("{\"vlanEnabled\":0}", 9), 200,
         SWITCH_OFF},
        {"chunks over the limit in all", FORM,
         chunked("vlanEnabled=1&x=" + std::string(9000, '1'), 4096), 413, ""},
        {"a chunk size that is no number", FORM, "zz\r\nvlanEnabled=1\r\n0\r\n\r\n", 400, ""},
    };
    for (const ChunkedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = settings();
        const RawResponse response = answer(
            "POST /api/setVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + c.type +
            "\r\nTransfer-Encoding: chunked\r\n" + CLOSE + "\r\n" + c.chunks);
        EXPECT_EQ(response.status, c.status) << response.body;
        if (c.switchAfter.empty()) {
            EXPECT_TRUE(isErrorObject(response.body)) << response.body;
            EXPECT_EQ(settings(), before);
        } else {
            EXPECT_EQ(response.body, SETTER_REPLY);
            EXPECT_EQ(switchState(), c.switchAfter);
        }
    }
}

struct SiteCase {
    std::string name;
    std::string request;
    int status;
    std::string switchAfter; // empty: the store is left as it was
    std::string allow = "";
};

// A page of another site can make the browser send a GET (a link, an image), post a form, fetch
// with its own Origin, or reach 127.0.0.1 under a name of its own (DNS rebinding). None of them
// may change the store or read it; the host's own page and plain clients still may.
TEST_F(HostileClientTest, RequestsFromOtherSitesAreRefused)
{
    const std::string port = std::to_string(host.port());
    const std::string own = "http://127.0.0.1:" + port;
    auto post = [](const std::string &headers) {
        return "POST /api/setVlanConfig HTTP/1.1\r\n" + headers +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               "13\r\nConnection: close\r\n\r\nvlanEnabled=1";
    };
    auto get = [](const std::string &path, const std::string &headers) {
        return "GET " + path + " HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n";
    };
    const std::string host127 = "Host: 127.0.0.1:" + port + "\r\n";
    const SiteCase cases[] = {
        // A HEAD on a setter, refused without a body: head_refusals_test.cpp.
        {"a GET on a setter", get("/api/setVlanConfig?vlanEnabled=1", host127), 405, "", "POST"},
        {"a form posted from another site", post(host127 + "Origin: http://evil.example\r\n"), 403,
         ""},
        {"another port of this machine", post(host127 + "Origin: http://127.0.0.1:1\r\n"), 403, ""},
        {"an origin without a port (80)", post(host127 + "Origin: http://127.0.0.1\r\n"), 403, ""},
        {"an opaque origin", post(host127 + "Origin: null\r\n"), 403, ""},
        {"the host's address over https",
         post(host127 + "Origin: https://127.0.0.1:" + port + "\r\n"), 403, ""},
        {"two origins", post(host127 + "Origin: " + own + "\r\nOrigin: http://evil.example\r\n"),
         403, ""},
        {"a rebound name posting to itself",
         post("Host: evil.example:" + port + "\r\nOrigin: http://evil.example:" + port + "\r\n"),
         403, ""},
        {"a name that starts like the host's",
         post("Host: 127.0.0.1.evil.example:" + port + "\r\n"), 403, ""},
        {"the host's name on another port", post("Host: 127.0.0.1:1\r\n"), 403, ""},
        {"a rebound name reading a report",
         get("/api/getVlan8021Q_Config", "Host: evil.example:" + port + "\r\n"), 403, ""},
        {"a rebound name reading the store", get("/store", "Host: evil.example\r\n"), 403, ""},
        {"a rebound name loading the page", get("/", "Host: evil.example:" + port + "\r\n"), 403,
         ""},
        {"another site fetching a report",
         get("/api/getVlanConfig", host127 + "Origin: http://evil.example\r\n"), 403, ""},
        // What still works: the page (its own Origin), curl (no Origin, a Host without a port),
        // a name for loopback.
        {"the host's own page", post(host127 + "Origin: " + own + "\r\n"), 200, SWITCH_ON},
        {"a plain client", get("/api/getVlanConfig", "Host: 127.0.0.1\r\n"), 200, ""},
        {"localhost",
         post("Host: LocalHost:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n"), 200,
         SWITCH_ON},
        {"a getter posted to by the page",
         "POST /api/getVlanConfig HTTP/1.1\r\n" + host127 + "Origin: " + own + "\r\n" + CLOSE +
             "Content-Length: 0\r\n\r\n",
         200, ""},
    };
    for (const SiteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The switch starts off, so that only this request can turn it on.
        ASSERT_EQ(answer(postRequest("/api/setVlanConfig", "vlanEnabled=0", CLOSE)).status, 200);
        const std::string before = settings();
        const RawResponse response = answer(c.request);
        EXPECT_EQ(response.status, c.status) << response.head << response.body;
        EXPECT_EQ(e2e::headerValue(response, "Allow"), c.allow);
        if (c.status >= 400) {
            EXPECT_TRUE(isErrorObject(response.body)) << response.body;
        }
        if (c.switchAfter.empty()) {
            EXPECT_EQ(settings(), before);
        } else {
            EXPECT_EQ(switchState(), c.switchAfter);
        }
    }
}

// Timed, and hundreds of connections: alone on the machine.
class HostileLoadTest : public HostileClientTest
{
  protected:
    // A getter on a connection of its own; the seconds it took.
    double timedGetter()
    {
        const auto start = Clock::now();
        const RawResponse response = answer(getRequest("/api/getVlanConfig", CLOSE));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, SWITCH_OFF);
        return secondsSince(start);
    }
};

// Each idle connection and each slow one costs the host a socket, not a thread: a legitimate
// request beside 500 idle connections and 32 heads trickling in a byte a second is answered at
// once. 2 s is a wide margin on a busy machine (the host answers in milliseconds).
TEST_F(HostileLoadTest, IdleAndSlowClientsStarveNoOne)
{
    constexpr int IDLE = 500;
    constexpr int SLOW = 32;
    std::vector<std::unique_ptr<RawClient>> idle;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < IDLE; ++i) {
        idle.push_back(std::make_unique<RawClient>(host.port()));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    for (int i = 0; i < SLOW; ++i) {
        slow.push_back(std::make_unique<RawClient>(host.port()));
        ASSERT_TRUE(slow.back()->connected()) << i;
        ASSERT_TRUE(slow.back()->send("GET /api/getVlanConfig HTTP/1.1\r\nHost: 127.0.0.1\r\nX-"));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto &client : slow)
                client->send("s");
            for (int i = 0; i < 10 && trickling; ++i)
                std::this_thread::sleep_for(100ms);
        }
    });
    // Every connection is in and has had the time to take whatever the host gives it.
    std::this_thread::sleep_for(1500ms);
    double slowest = 0;
    for (int i = 0; i < 3; ++i)
        slowest = std::max(slowest, timedGetter());
    trickling = false;
    trickle.join();
    EXPECT_LT(slowest, 2.0);
    RecordProperty("getter_beside_idle_and_slow_ms", static_cast<int>(slowest * 1000));
}

// A host killed right after a setter, and started again on its port while the setter's restart
// child still runs: every request to the new host is answered. The restart command takes 8 s,
// so the child is sure to be alive all through the 2 s of requests.
TEST(SamePortRestartTest, NoRequestIsLostWhileTheOldRestartChildRuns)
{
    TempDir dir;
    const int port = e2e::unusedPort();
    ASSERT_GT(port, 0);
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::vector<std::string> args = {"--store", dir.file("store.json"), "--restart-cmd",
                                           "sh -c 'sleep 8'"}; // "all" becomes $0
    HostProcess killed;
    ASSERT_TRUE(killed.start(args, dir, listen)) << killed.err();
    ASSERT_EQ(answerTo(port, postRequest("/api/setVlanConfig", "vlanEnabled=1", CLOSE)).status,
              200);
    const std::vector<std::string> children = e2e::childrenOf(killed.pid());
    ASSERT_EQ(children.size(), 1u) << ::testing::PrintToString(children);
    const pid_t restartChild = atoi(children[0].c_str());
    EXPECT_EQ(killed.stop(SIGKILL), 128 + SIGKILL);

    HostProcess again;
    ASSERT_TRUE(again.start(args, dir, listen)) << again.err();
    const auto start = Clock::now();
    int answered = 0;
    std::string lost;
    while (secondsSince(start) < 2.0 && lost.empty()) {
        std::vector<RawResponse> answers =
            answersTo(port, getRequest("/api/getVlanConfig", CLOSE), 3s);
        if (answers.size() == 1 && answers[0].status == 200 && answers[0].body == SWITCH_ON)
            ++answered;
        else
            lost = "request " + std::to_string(answered + 1) + " lost";
    }
    const bool childRan = running(restartChild);
    killWithDescendants(restartChild);
    EXPECT_EQ(lost, "");
    EXPECT_GT(answered, 10);
    EXPECT_TRUE(childRan) << "the restart child ended before the requests did";
    EXPECT_EQ(again.stop(SIGTERM), 0) << again.err();
    RecordProperty("requests_after_restart", answered);
}

} // namespace
