// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Requests from other web sites. A page the developer visits elsewhere can make the browser send
// requests to the host on loopback (a form posted to it, a fetch, a name of its own rebound to
// 127.0.0.1), so a request is served only when its Host is a name the host answers as and its
// Origin, when the browser gives one, is the host's own.
#pragma once

#include <string>
#include <vector>

namespace devhost
{

// The names one connection reached the host by, and its port.
struct SiteNames {
    std::vector<std::string> names; // lower case; an IPv6 address in brackets
    int port = 0;
};

// listenHost: the host part of --listen as given; localAddress: the address the connection
// arrived at; "localhost" too when that is a loopback address.
SiteNames siteNamesOf(const std::string &listenHost, const std::string &localAddress, bool loopback,
                      int port);

// hosts and origins: every value of the Host and Origin headers (none is fine, two are not).
// False, with a message, for a request from another site.
bool fromOwnSite(const std::vector<std::string> &hosts, const std::vector<std::string> &origins,
                 const SiteNames &site, std::string *problem);

} // namespace devhost
