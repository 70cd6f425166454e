// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What vlancfg-host answers: the page at /, the hook list at /api, the current settings at /store
// and every hook at /api/<hook>. The connections that carry the requests are in http_connection.h.
#pragma once

#include <stddef.h>

#include <map>
#include <optional>
#include <string>

#include <boost/beast/http.hpp>

#include "devhost/app/hook_runner.h"
#include "devhost/app/http_answer.h"
#include "devhost/app/request_fields.h"
#include "devhost/app/request_reader.h"
#include "devhost/app/site_check.h"

namespace devhost
{

struct StaticFile {
    std::string content;
    const char *type;
};

// One request, routed once when its head is in: what it asks for or why it is refused, and all
// that every later step reads of it (its fields once its body is in, its answer, its log line).
struct RoutedRequest {
    enum class Target { FILE, HOOK_LIST, STORE, HOOK, NOT_FOUND };
    Target target = Target::NOT_FOUND;
    std::string method = "-"; // as sent, for the log
    std::string path;         // percent-decoded, without the query
    bool get = false;         // GET or HEAD
    bool headOnly = false;    // HEAD: the answer's head alone
    bool keepAlive = false;   // the connection stays open after the answer
    bool http10 = false;
    Hook hook; // of a HOOK
    const StaticFile *file = nullptr;
    std::string query; // of a HOOK: the target's text after '?', as sent
    std::string contentType;
    Fields fields;                     // of a HOOK, once its body is in
    std::optional<HttpAnswer> refusal; // answered so, without going further
};

// A request refused before its head was routed, by what its request line shows so far in the
// bytes in (a request line too long for the log is left out of it, all but its method).
RoutedRequest refusedUnread(const std::string &in, const RequestRead &read, HttpAnswer refusal);

class HttpRoutes
{
  public:
    // The page's files, /api, /store and the hooks of runner.
    explicit HttpRoutes(HookRunner &runner);
    HttpRoutes(const HttpRoutes &) = delete;
    HttpRoutes &operator=(const HttpRoutes &) = delete;

    // Serves content at path as it stands, typed by the path's extension (JSON when it has none).
    void addStatic(const std::string &path, const std::string &content);

    // Once the head is in, before the body is read: what the request asks for, or its refusal
    // (another site's, a method the path does not take, a body too large).
    RoutedRequest route(const RequestHead &head, unsigned long long bodyLength,
                        const SiteNames &site) const;
    // Once the body is in: a hook's fields, from the query and the body, or the refusal.
    void takeFields(const std::string &body, RoutedRequest *request) const;

    // The answer to a request that was not refused; a HEAD gets the GET's answer.
    HttpAnswer answer(const RoutedRequest &request);
    // The same where it needs no wait for the store, as on the connections' thread: false, with
    // nothing done, for a setter, for a getter while a setter runs, and for /store.
    bool answerWithoutWaiting(const RoutedRequest &request, HttpAnswer *answer);

  private:
    HookRunner &runner_;
    std::map<std::string, StaticFile> files_;
};

} // namespace devhost
