// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What a request's bytes can make of the answer: a hook name with a NUL names no hook, an error
// body stays JSON whatever bytes it quotes, and an HTTP/1.0 client is sent no interim answer.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "devhost/tests/raw_host_fixture.h"

namespace
{

using namespace std::chrono_literals;

using RequestBytesTest = e2e::RawHostTest;

const std::string OWN = "Host: 127.0.0.1\r\n";
const std::string FORM = "Content-Type: application/x-www-form-urlencoded\r\n";

std::string post(const std::string &target, const std::string &body,
                 const std::string &headers = OWN + FORM)
{
    return "POST " + target + " HTTP/1.1\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The name of a hook is the whole path after /api/: one with a NUL and more after it is no
// hook's, and runs nothing.
TEST_F(RequestBytesTest, AHookNameWithANulNamesNoHook)
{
    setSwitch(false);
    for (const std::string target :
         {"/api/setVlanConfig%00x?vlanEnabled=1", "/api/setVlanConfig%00?vlanEnabled=1"}) {
        SCOPED_TRACE(target);
        const std::vector<e2e::RawResponse> answers =
            e2e::splitResponses(exchange(post(target, "")).bytes);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, 404);
        EXPECT_EQ(e2e::errorText(answers[0].body),
                  "no hook named \"setVlanConfig\\x00" +
                      std::string(target.find("%00x") != std::string::npos ? "x" : "") + "\"");
    }
    EXPECT_EQ(switchState(), e2e::SWITCH_OFF);
}

struct BytesCase {
    const char *name;
    std::string request;
    int status;
    std::string error; // as the body says it
};

// Every error body is JSON a browser parses, whatever bytes of the request it quotes: what is
// not UTF-8 is written as \xNN, what is stays as it came.
TEST_F(RequestBytesTest, ErrorBodiesAreJsonWhateverBytesTheyQuote)
{
    const BytesCase cases[] = {
        {"a path", e2e::rawRequest("GET", "/api/%c0%af%ff"), 404,
         "no hook named \"\\xc0\\xaf\\xff\""},
        {"a path in UTF-8", e2e::rawRequest("GET", "/api/get%c3%bc"), 404,
         "no hook named \"get\xc3\xbc\""},
        {"a Host", e2e::rawRequest("GET", "/", "Host: \xc0\xaf\r\n"), 403,
         "Host \"\\xc0\\xaf\" is not a name of this host"},
        {"an Origin", e2e::rawRequest("GET", "/", OWN + "Origin: http://\xff\r\n"), 403,
         "a request from another site (Origin \"http://\\xff\") may not use this host"},
        {"a field name", post("/api/getVlanConfig", "%ed%a0%80=1&%ed%a0%80=2"), 400,
         "field \"\\xed\\xa0\\x80\" given twice"},
        {"a Content-Length", e2e::rawRequest("POST", "/", OWN + "Content-Length: 1\xf5\r\n"), 400,
         "Content-Length \"1\\xf5\" is not a number"},
    };
    for (const BytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<e2e::RawResponse> answers =
            e2e::splitResponses(exchange(c.request).bytes);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, c.status);
        cJSON *body = cJSON_ParseWithLength(answers[0].body.data(), answers[0].body.size());
        EXPECT_NE(body, nullptr) << answers[0].body;
        cJSON_Delete(body);
        EXPECT_EQ(e2e::errorText(answers[0].body), c.error) << answers[0].body;
    }
}

// RFC 9110: no 1xx to an HTTP/1.0 client. It gets its one answer once its body is in; an
// HTTP/1.1 client that asks is told to go on.
TEST_F(RequestBytesTest, OnlyAnHttp11ClientIsToldToContinue)
{
    struct ContinueCase {
        const char *version;
        bool toldToContinue;
    };
    for (const ContinueCase c : {ContinueCase{"HTTP/1.0", false}, ContinueCase{"HTTP/1.1", true}}) {
        SCOPED_TRACE(c.version);
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(std::string("POST /api/getVlanConfig ") + c.version + "\r\n" + OWN +
                                FORM + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n"));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(client.send("x="));
        client.shutdownWrite();
        std::string bytes;
        EXPECT_TRUE(client.readToClose(e2e::RawClock::now() + 10s, &bytes));
        const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
        EXPECT_EQ(bytes.compare(0, interim.size(), interim) == 0, c.toldToContinue) << bytes;
        const std::string rest = c.toldToContinue ? bytes.substr(interim.size()) : bytes;
        const std::vector<e2e::RawResponse> answers = e2e::splitResponses(rest);
        ASSERT_EQ(answers.size(), 1u) << bytes;
        EXPECT_EQ(answers[0].status, 200);
    }
}

} // namespace
