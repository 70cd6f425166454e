// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/site_check.h"

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>

namespace devhost
{

namespace
{

std::string lowered(const std::string &text)
{
    std::string lower = text;
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string bracketed(const std::string &address)
{
    // An empty address holds no ':' and so never reaches front(), which needs a character. "::1"
    // becomes "[::1]", the form it has in a Host header.
    bool ipv6 = address.find(':') != std::string::npos && address.front() != '[';
    return ipv6 ? "[" + address + "]" : address;
}

void addName(SiteNames *site, const std::string &name)
{
    std::string entry = lowered(bracketed(name));
    // An empty entry would match an empty Host value, so none is stored.
    if (!entry.empty() &&
        std::find(site->names.begin(), site->names.end(), entry) == site->names.end())
        site->names.push_back(entry);
}

// "name" or "name:port"; *port is -1 when none is given. False when the port is no number.
bool splitAuthority(const std::string &authority, std::string *name, int *port)
{
    size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) != std::string::npos)
        colon = std::string::npos; // the last ':' is inside "[::1]"
    *name = lowered(authority.substr(0, colon));
    *port = -1;
    if (colon == std::string::npos)
        return true;
    const std::string digits = authority.substr(colon + 1);
    // Five digits at most keep atoi within int; "localhost:" with nothing after the colon is
    // refused too.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *port = atoi(digits.c_str());
    return true;
}

bool isOwnName(const std::string &name, const SiteNames &site)
{
    return std::find(site.names.begin(), site.names.end(), name) != site.names.end();
}

// A Host without a port still names this host when the name is one of its own: a page of
// another site cannot make the browser send that.
bool isOwnHost(const std::string &host, const SiteNames &site)
{
    std::string name;
    int port = 0;
    return splitAuthority(host, &name, &port) && isOwnName(name, site) &&
           (port == -1 || port == site.port);
}

// An origin without a port is on HTTP's own 80.
bool isOwnOrigin(const std::string &origin, const SiteNames &site)
{
    const std::string scheme = "http://";
    std::string name;
    int port = 0;
    return origin.compare(0, scheme.size(), scheme) == 0 &&
           splitAuthority(origin.substr(scheme.size()), &name, &port) && isOwnName(name, site) &&
           (port == -1 ? 80 : port) == site.port;
}

bool refuse(std::string *problem, const std::string &message)
{
    *problem = message;
    return false;
}

} // namespace

SiteNames siteNamesOf(const std::string &listenHost, const std::string &localAddress, bool loopback,
                      int port)
{
    SiteNames site;
    site.port = port;
    addName(&site, listenHost);
    addName(&site, localAddress);
    if (loopback)
        addName(&site, "localhost");
    return site;
}

bool fromOwnSite(const std::vector<std::string> &hosts, const std::vector<std::string> &origins,
                 const SiteNames &site, std::string *problem)
{
    // Two values are refused before either is looked at, since nothing tells which one counts.
    // *problem is written only on refusal.
    if (hosts.size() > 1)
        return refuse(problem, "Host given twice");
    if (!hosts.empty() && !isOwnHost(hosts[0], site))
        return refuse(problem, "Host \"" + hosts[0] + "\" is not a name of this host");
    if (origins.size() > 1)
        return refuse(problem, "Origin given twice");
    if (!origins.empty() && !isOwnOrigin(origins[0], site))
        return refuse(problem, "a request from another site (Origin \"" + origins[0] +
                                   "\") may not use this host");
    return true;
}

} // namespace devhost
