// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What vlancfg-host answers: the page at /, the hook list at /api, the current settings at /store
// and every hook at /api/<hook>; one log line per request on stderr. The connections that carry
// the requests are in http_connection.h.
#pragma once

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

#include <boost/beast/http.hpp>

#include "devhost/app/body_framing.h"
#include "devhost/app/hook_runner.h"
#include "devhost/app/http_answer.h"
#include "devhost/app/site_check.h"

namespace devhost
{

class HttpRoutes
{
  public:
    // The page's files, /api, /store and the hooks of runner.
    explicit HttpRoutes(HookRunner &runner);
    HttpRoutes(const HttpRoutes &) = delete;
    HttpRoutes &operator=(const HttpRoutes &) = delete;

    // Serves content at path as it stands, typed by the path's extension (JSON when it has none).
    void addStatic(const std::string &path, const std::string &content);

    // Checked once the head is in, before the body is read: true, with the answer, for a request
    // that goes no further (another site's, a method the path does not take, a body too large).
    bool refuse(const RequestHead &head, unsigned long long bodyLength, const SiteNames &site,
                HttpAnswer *answer) const;

    // The answer to a request that was not refused; a HEAD gets the GET's answer.
    HttpAnswer answer(const Request &request);
    // The same where it needs no wait for the store, as on the connections' thread: false, with
    // nothing done, for a setter, for a getter while a setter runs, and for /store.
    bool answerWithoutWaiting(const Request &request, HttpAnswer *answer);

  private:
    struct StaticFile {
        std::string content;
        const char *type;
    };

    HookRunner &runner_;
    std::map<std::string, StaticFile> files_;
};

// The request's path, percent-decoded, without its query.
std::string pathOf(const std::string &target);

// One line per request, after the module's lines and the trace lines of its store calls, queued
// whole with them (host_output.h) so that concurrent requests do not interleave.
void logRequest(const std::string &remote, const std::string &method, const std::string &path,
                const HttpAnswer &answer, const std::vector<std::string> &trace);

} // namespace devhost
