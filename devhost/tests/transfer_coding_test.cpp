// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// How a request's body is framed decides where the next request starts: a framing the host would
// read otherwise than a proxy in front of it lets a request hide inside another's body. Only
// chunked alone is taken; every other Transfer-Encoding is refused, the connection closed, and
// nothing after it runs. An HTTP/1.1 request must name its Host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/tests/raw_host_fixture.h"

namespace
{

using e2e::RawResponse;

const std::string SMUGGLED_SETTER = e2e::rawRequest("POST", "/api/setVlanConfig?vlanEnabled=1");

struct CodingCase {
    const char *name;
    std::string codingHeaders; // the Transfer-Encoding lines
    const char *version;
    int status;        // of the first answer
    std::string error; // its message; empty for a request served
};

using TransferCodingTest = e2e::RawHostTest;

// Behind each head comes a setter that turns the switch on, once right after the head (read as
// the next request by a host that takes the body as empty) and once behind an empty chunked body
// (read as the next request by a host that takes the body as chunked). Only when the framing is
// taken is the setter behind the last chunk served, as the two controls show.
TEST_F(TransferCodingTest, OnlyChunkedAloneIsTakenAndNothingAfterARefusalRuns)
{
    const CodingCase cases[] = {
        {"chunked, then gzip", "Transfer-Encoding: chunked, gzip\r\n", "HTTP/1.1", 400,
         "chunked is not the last transfer coding"},
        {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", "HTTP/1.1", 400,
         "chunked is not the last transfer coding"},
        {"gzip, then chunked", "Transfer-Encoding: gzip, chunked\r\n", "HTTP/1.1", 501,
         "transfer coding \"gzip\" is not supported: only chunked"},
        {"a coding that only contains chunked", "Transfer-Encoding: xchunked\r\n", "HTTP/1.1", 501,
         "transfer coding \"xchunked\" is not supported: only chunked"},
        {"gzip alone", "Transfer-Encoding: gzip\r\n", "HTTP/1.1", 501,
         "transfer coding \"gzip\" is not supported: only chunked"},
        {"a list of no coding", "Transfer-Encoding: ,\r\n", "HTTP/1.1", 400,
         "Transfer-Encoding names no coding"},
        {"chunked in an HTTP/1.0 request", "Transfer-Encoding: chunked\r\n", "HTTP/1.0", 400,
         "Transfer-Encoding in an HTTP/1.0 request"},
        // One of the two framings would be a guess, and a host before this one could take the
        // other.
        {"chunked beside a Content-Length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
         "HTTP/1.1", 400, "Content-Length and Transfer-Encoding together"},
        {"a Content-Length before chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
         "HTTP/1.1", 400, "Content-Length and Transfer-Encoding together"},
        // Taken: the body ends at its last chunk, and the setter behind it is served.
        {"chunked", "Transfer-Encoding: chunked\r\n", "HTTP/1.1", 200, ""},
        {"chunked in capitals, with blanks", "Transfer-Encoding:  CHUNKED \r\n", "HTTP/1.1", 200,
         ""},
    };
    for (const CodingCase &c : cases) {
        for (const std::string &body : {std::string("0\r\n\r\n"), std::string()}) {
            // A taken chunked body must end in its last chunk.
            if (c.status == 200 && body.empty())
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (body.empty() ? ", the setter as the body" : ", behind an empty body"));
            setSwitch(false);
            const std::string request = "POST /api/getVlanConfig " + std::string(c.version) +
                                        "\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n" +
                                        c.codingHeaders + "\r\n" + body + SMUGGLED_SETTER;
            const e2e::Exchange exchange = this->exchange(request);
            EXPECT_TRUE(exchange.closed);
            const std::vector<RawResponse> answers = e2e::splitResponses(exchange.bytes);
            ASSERT_FALSE(answers.empty()) << exchange.bytes;
            EXPECT_EQ(answers[0].status, c.status) << answers[0].body;
            if (c.status == 200) {
                ASSERT_EQ(answers.size(), 2u) << exchange.bytes;
                EXPECT_EQ(answers[1].status, 200) << answers[1].body;
                EXPECT_EQ(switchState(), e2e::SWITCH_ON);
                continue;
            }
            EXPECT_EQ(e2e::errorText(answers[0].body), c.error) << answers[0].body;
            EXPECT_EQ(e2e::headerValue(answers[0], "Connection"), "close");
            EXPECT_EQ(answers.size(), 1u) << exchange.bytes;
            EXPECT_EQ(switchState(), e2e::SWITCH_OFF) << "the request behind the refused one ran";
        }
    }
}

struct HostCase {
    const char *name;
    std::string request;
    int status;
};

// An HTTP/1.1 request names the site it is for; without a Host nothing is served, a setter least
// of all. HTTP/1.0 had no Host, and is still served without one.
TEST_F(TransferCodingTest, NoHttp11RequestWithoutHostIsServed)
{
    const HostCase cases[] = {
        {"a getter", e2e::rawRequest("GET", "/api/getVlanConfig", ""), 400},
        {"a setter", e2e::rawRequest("POST", "/api/setVlanConfig?vlanEnabled=1", ""), 400},
        {"the store", e2e::rawRequest("GET", "/store", ""), 400},
        {"the page", e2e::rawRequest("GET", "/", ""), 400},
        {"a getter of HTTP/1.0", e2e::rawRequest("GET", "/api/getVlanConfig", "", "HTTP/1.0"), 200},
    };
    for (const HostCase &c : cases) {
        SCOPED_TRACE(c.name);
        setSwitch(false);
        const std::vector<RawResponse> answers = e2e::splitResponses(exchange(c.request).bytes);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, c.status) << answers[0].body;
        if (c.status == 400) {
            EXPECT_EQ(e2e::errorText(answers[0].body),
                      "Host missing: an HTTP/1.1 request must name it");
        }
        EXPECT_EQ(switchState(), e2e::SWITCH_OFF);
    }
}

} // namespace
