// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Which Host and Origin values name the host itself, one row per way a page of another site
// could try to pass for it.
#include <gtest/gtest.h>

#include "devhost/app/site_check.h"

namespace
{

// Feeds lists of Host and Origin values to fromOwnSite and checks the verdict against names built
// beforehand by siteNamesOf. The first test holds one set of names fixed and varies the headers
// row by row. The second varies the listen address, the connection's address and the port, to show
// which names result. A row's verdict depends on the arguments given to siteNamesOf, so changing
// those can turn a passing row into a refused one.
struct SiteCheckCase {
    const char *name;
    // Lists keep three cases apart: {} is an absent header and passes, {""} is a header with an
    // empty value and fails, and two values fail even when they are equal.
    std::vector<std::string> hosts;
    std::vector<std::string> origins;
    // The expected verdict, and also whether the problem text must stay empty.
    bool own;
};

TEST(SiteCheckTest, OnlyTheHostsOwnNamesAndOriginPass)
{
    const devhost::SiteNames site = devhost::siteNamesOf("127.0.0.1", "127.0.0.1", true, 8080);
    const SiteCheckCase cases[] = {
        {"no Host, no Origin (a plain client)", {}, {}, true},
        {"the address with its port", {"127.0.0.1:8080"}, {}, true},
        {"the address without a port", {"127.0.0.1"}, {}, true},
        {"localhost, any case", {"LocalHost:8080"}, {"http://LOCALHOST:8080"}, true},
        {"the page's own origin", {"127.0.0.1:8080"}, {"http://127.0.0.1:8080"}, true},
        {"another port in Host", {"127.0.0.1:8081"}, {}, false},
        {"a port that is no number", {"127.0.0.1:80x"}, {}, false},
        {"an empty port", {"127.0.0.1:"}, {}, false},
        {"a rebound name", {"evil.example:8080"}, {}, false},
        {"a name that begins with the address", {"127.0.0.1.evil.example:8080"}, {}, false},
        {"an empty Host", {""}, {}, false},
        {"two Host lines", {"127.0.0.1:8080", "127.0.0.1:8080"}, {}, false},
        {"another site's origin", {"127.0.0.1:8080"}, {"http://evil.example"}, false},
        {"an origin on another port", {"127.0.0.1:8080"}, {"http://127.0.0.1:9000"}, false},
        {"an origin without a port is on 80", {"127.0.0.1:8080"}, {"http://127.0.0.1"}, false},
        {"https", {"127.0.0.1:8080"}, {"https://127.0.0.1:8080"}, false},
        {"an opaque origin", {"127.0.0.1:8080"}, {"null"}, false},
        {"an origin with a path", {"127.0.0.1:8080"}, {"http://127.0.0.1:8080/"}, false},
        {"two origins",
         {"127.0.0.1:8080"},
         {"http://127.0.0.1:8080", "http://evil.example"},
         false},
    };
    for (const SiteCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that the text of a refused row cannot reach the emptiness
        // check of the next one.
        std::string problem;
        EXPECT_EQ(devhost::fromOwnSite(c.hosts, c.origins, site, &problem), c.own);
        EXPECT_EQ(problem.empty(), c.own) << problem;
    }
}

TEST(SiteCheckTest, TheNamesComeFromTheListenAddressAndTheConnection)
{
    // Listening on every address: the one the connection arrived at is the host's name.
    devhost::SiteNames any = devhost::siteNamesOf("0.0.0.0", "192.168.1.20", false, 80);
    std::string problem;
    // The same form of Origin that fails on 8080 passes here, since the port is 80.
    EXPECT_TRUE(devhost::fromOwnSite({"192.168.1.20"}, {"http://192.168.1.20"}, any, &problem));
    // With false as the third argument localhost is not among the names, unlike in the table
    // above.
    EXPECT_FALSE(devhost::fromOwnSite({"localhost"}, {}, any, &problem));
    // IPv6 addresses are written in brackets.
    devhost::SiteNames six = devhost::siteNamesOf("::1", "::1", true, 9000);
    EXPECT_TRUE(devhost::fromOwnSite({"[::1]:9000"}, {"http://[::1]:9000"}, six, &problem));
    EXPECT_TRUE(devhost::fromOwnSite({"[::1]"}, {}, six, &problem));
    EXPECT_FALSE(devhost::fromOwnSite({"[::1]:9001"}, {}, six, &problem));
    // Without brackets the colons of the address cannot be told from the one before a port.
    EXPECT_FALSE(devhost::fromOwnSite({"::1"}, {}, six, &problem));
}

} // namespace
