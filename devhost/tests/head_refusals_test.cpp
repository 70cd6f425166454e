// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// A HEAD is answered with the head alone, refused or not: a client that sent one reads no body,
// and bytes after the head would be taken as the start of the next answer.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/app/request_reader.h"
#include "devhost/tests/raw_host_fixture.h"

namespace
{

using namespace std::chrono_literals;

struct HeadCase {
    const char *name;
    std::string request;
    int status;
    std::string allow = "";
    std::chrono::milliseconds pause = 0ms; // before the write side is shut: a deadline passes
};

// A body's deadline of 500 ms in place of 5 s: the same refusal, sooner.
class HeadRefusalTest : public e2e::RawHostTest
{
  protected:
    std::vector<std::string> args() const override
    {
        return {"--store", dir.file("store.json"), "--deadline-ms", "1000"};
    }
};

TEST_F(HeadRefusalTest, RefusalsOfAHeadCarryNoBody)
{
    const std::string own = "Host: 127.0.0.1\r\n";
    const HeadCase cases[] = {
        {"another site's Host", e2e::rawRequest("HEAD", "/store", "Host: evil.example\r\n"), 403},
        {"another site's Origin",
         e2e::rawRequest("HEAD", "/api/getVlanConfig", own + "Origin: http://evil.example\r\n"),
         403},
        {"a setter", e2e::rawRequest("HEAD", "/api/setVlanConfig?vlanEnabled=1", own), 405, "POST"},
        {"a body over the limit",
         e2e::rawRequest("HEAD", "/api/getVlanConfig", own + "Content-Length: 9000\r\n"), 413},
        {"a Content-Length that is no number",
         e2e::rawRequest("HEAD", "/", own + "Content-Length: x\r\n"), 400},
        {"no Host", e2e::rawRequest("HEAD", "/", ""), 400},
        {"an unknown coding", e2e::rawRequest("HEAD", "/", own + "Transfer-Encoding: gzip\r\n"),
         501},
        {"a request line over the limit",
         e2e::rawRequest("HEAD", "/" + std::string(devhost::MAX_REQUEST_LINE, 'a'), own), 414},
        {"a body that does not come in time",
         e2e::rawRequest("HEAD", "/api/getVlanConfig", own + "Content-Length: 5\r\n"), 408, "",
         600ms},
    };
    for (const HeadCase &c : cases) {
        SCOPED_TRACE(c.name);
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(c.request));
        std::this_thread::sleep_for(c.pause);
        client.shutdownWrite();
        std::string bytes;
        EXPECT_TRUE(client.readToClose(e2e::RawClock::now() + 10s, &bytes));
        const size_t headEnd = bytes.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << bytes;
        e2e::RawResponse answer;
        answer.status = atoi(bytes.c_str() + 9);
        answer.head = bytes.substr(0, headEnd + 2);
        EXPECT_EQ(answer.status, c.status) << bytes;
        EXPECT_EQ(bytes.size(), headEnd + 4) << "a body after the head: " << bytes;
        // The length is the error body's, as a GET would have had it.
        EXPECT_GT(atoi(e2e::headerValue(answer, "Content-Length").c_str()), 0) << bytes;
        EXPECT_EQ(e2e::headerValue(answer, "Allow"), c.allow);
    }
}

} // namespace
