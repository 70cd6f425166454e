// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// vlancfg-host's command line: the restart command's words and the listen address.
#include <gtest/gtest.h>

#include "devhost/app/command_line.h"

namespace
{

// One command line and the words it must split into.
struct WordsCase {
    const char *command;
    std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsWordsWithoutAShell)
{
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
    EXPECT_FALSE(devhost::splitWords("echo 'open", &words, &error));
    EXPECT_EQ(error, "unterminated ' in \"echo 'open\"");
}

struct ListenCase {
    const char *text;
    // When false, only the refusal is checked, and host and port below are fillers.
    bool ok;
    const char *host;
    int port;
};

TEST(CommandLineTest, ParsesTheListenAddress)
{
    // A missing host means loopback, and an IPv6 address loses its brackets. Port 0 is accepted,
    // while 65536 is one above the largest port.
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
        // No case expects -1, so a success that leaves the port unset fails, even where 0 is
        // expected.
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
