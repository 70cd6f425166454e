// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The real vlancfg-host with the real module on a loopback port of its own, for the tests that
// talk to it in raw bytes: what it sends back to a request and whether it then closes.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "devhost/tests/host_process.h"
#include "devhost/tests/raw_client.h"

namespace e2e
{

const std::string SWITCH_OFF = "{\n\t\"vlanEnabled\":\t\"0\"\n}";
const std::string SWITCH_ON = "{\n\t\"vlanEnabled\":\t\"1\"\n}";

// The message of an error answer's {"error": "..."}; "" for any other body.
inline std::string errorText(const std::string &body)
{
    cJSON *root = cJSON_ParseWithLength(body.data(), body.size());
    const cJSON *error = cJSON_GetObjectItemCaseSensitive(root, "error");
    std::string text = cJSON_IsString(error) ? error->valuestring : "";
    cJSON_Delete(root);
    return text;
}

struct Exchange {
    std::string bytes;   // everything the host sent
    bool closed = false; // the host closed the connection before the deadline
};

// Writes request on a connection of its own and shuts the write side: the host answers and
// closes.
inline Exchange exchangeWith(int port, const std::string &request,
                             std::chrono::seconds timeout = std::chrono::seconds(10))
{
    Exchange result;
    RawClient client(port);
    if (!client.connected() || !client.send(request))
        return result;
    client.shutdownWrite();
    result.closed = client.readToClose(RawClock::now() + timeout, &result.bytes);
    return result;
}

// A getter, a setter or a HEAD, as a plain client sends it.
inline std::string rawRequest(const std::string &method, const std::string &target,
                              const std::string &headers = "Host: 127.0.0.1\r\n",
                              const std::string &version = "HTTP/1.1")
{
    return method + " " + target + " " + version + "\r\n" + headers + "\r\n";
}

// The host started before each test with a store file of its own, stopped after it with SIGTERM
// and expected to end cleanly.
class LiveHostTest : public ::testing::Test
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

    TempDir dir;
    HostProcess host;
};

class RawHostTest : public LiveHostTest
{
  protected:
    Exchange exchange(const std::string &request) { return exchangeWith(host.port(), request); }

    std::string switchState()
    {
        const std::vector<RawResponse> answers =
            splitResponses(exchange(rawRequest("GET", "/api/getVlanConfig")).bytes);
        return answers.empty() ? "" : answers[0].body;
    }

    void setSwitch(bool on)
    {
        const std::string target =
            std::string("/api/setVlanConfig?vlanEnabled=") + (on ? "1" : "0");
        const std::vector<RawResponse> answers =
            splitResponses(exchange(rawRequest("POST", target)).bytes);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_EQ(answers[0].status, 200) << answers[0].body;
    }
};

} // namespace e2e
