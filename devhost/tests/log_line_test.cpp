// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The access log goes to the developer's terminal, and any page can make the browser send a
// request with line breaks and escape sequences in its path (an <img> is a GET without Origin),
// a script any bytes in its method and headers. Each request stays one line of printable
// characters, the rest shown as \xNN.
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devhost/tests/raw_host_fixture.h"

namespace
{

struct LogCase {
    const char *name;
    std::string request;
    std::string shown; // a part of its log line, as the log must show it
};

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool allPrintable(const std::string &line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

using LogLineTest = e2e::RawHostTest;

TEST_F(LogLineTest, EachRequestIsOneLineOfPrintableCharacters)
{
    const std::string own = "Host: 127.0.0.1\r\n";
    const LogCase cases[] = {
        {"a path that forges a line and sets the terminal's title",
         e2e::rawRequest("GET", "/x%0a127.0.0.1%20POST%20/api/setVlanConfig%20200%1b%5d0;pwned%07"),
         "127.0.0.1 GET /x\\x0a127.0.0.1 POST /api/setVlanConfig 200\\x1b]0;pwned\\x07 404: not "
         "found"},
        {"a backslash and bytes past ASCII in the path", e2e::rawRequest("GET", "/%5cx0a%c3%a9"),
         "127.0.0.1 GET /\\x5cx0a\\xc3\\xa9 404: not found"},
        {"an escape sequence in the method", "G\x1b[2JET / HTTP/1.1\r\n" + own + "\r\n",
         "127.0.0.1 G\\x1b[2JET / 400"},
        {"a CSI byte in the Host",
         e2e::rawRequest("GET", "/",
                         "Host: evil\xc2\x9b"
                         "2J\r\n"),
         "403: Host \"evil\\xc2\\x9b2J\" is not a name of this host"},
        {"a CSI byte in the Origin",
         e2e::rawRequest("GET", "/",
                         own + "Origin: http://evil\x9b"
                               "2J\r\n"),
         "403: a request from another site (Origin \"http://evil\\x9b2J\")"},
        {"a line break in a field's name",
         e2e::rawRequest("POST", "/api/setVlanConfig?a%0d%0ab%1b=1&a%0d%0ab%1b=2"),
         "127.0.0.1 POST /api/setVlanConfig 400: field \"a\\x0d\\x0ab\\x1b\" given twice"},
    };
    for (const LogCase &c : cases)
        exchange(c.request);
    const std::string log = host.settledErr();
    const std::vector<std::string> lines = linesOf(log);
    size_t requestLines = 0;
    for (const std::string &line : lines) {
        EXPECT_TRUE(allPrintable(line)) << line;
        requestLines += line.compare(0, 10, "127.0.0.1 ") == 0;
    }
    EXPECT_EQ(requestLines, sizeof cases / sizeof cases[0]) << log;
    for (const LogCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(log.find(c.shown), std::string::npos) << log;
    }
}

// The client is named by the address its connection came from, whatever it did after sending:
// here it resets the connection while the host is stopped, so that the host takes the
// connection and reads the request only after the reset.
TEST_F(LogLineTest, TheClientIsNamedThoughItResetTheConnectionAfterSending)
{
    ASSERT_EQ(kill(host.pid(), SIGSTOP), 0);
    {
        e2e::RawClient client(host.port());
        ASSERT_TRUE(client.send(e2e::rawRequest("POST", "/api/setVlanConfig?vlanEnabled=1")));
        client.reset();
    }
    ASSERT_EQ(kill(host.pid(), SIGCONT), 0);
    EXPECT_TRUE(e2e::waitFor(
        [&] { return host.err().find(" POST /api/setVlanConfig ") != std::string::npos; },
        std::chrono::seconds(5)))
        << host.err();
    EXPECT_NE(host.settledErr().find("\n127.0.0.1 POST /api/setVlanConfig 200\n"),
              std::string::npos)
        << host.err();
}

} // namespace
