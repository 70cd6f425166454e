// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_server.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string_view>

#include <cjson/cJSON.h>

#include "devhost/app/host_output.h"
#include "devhost/app/log_text.h"
#include "devhost/app/request_fields.h"
#include "devhost/app/web_assets.h"
#include "devhost/host/host_control.h"

namespace devhost
{

namespace
{

namespace http = boost::beast::http;

// Answers whole requests straight from their target and writes the log entry for them. refuse()
// judges the head before the body matters; answer() and answerWithoutWaiting() then work on the
// full request and do not repeat its checks, so it has to come first. Nothing is carried from one
// call to the next: each works the path out again with pathOf(), and they share just the runner
// and files_. Both ways of answering a hook meet in hookAnswer(), which differs by its wait flag.
constexpr const char *JSON_TYPE = "application/json";

struct ContentType {
    const char *extension;
    const char *type;
};

// No extension here is the ending of another, so at most one entry fits a name.
constexpr ContentType CONTENT_TYPES[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"},
};

// Looks at the end of the name alone, so a full path such as "/app.css" works as well as a bare
// file name. An unlisted ending gets the generic binary type.
const char *contentTypeOf(const std::string &name)
{
    for (const ContentType &entry : CONTENT_TYPES) {
        size_t length = strlen(entry.extension);
        if (name.size() > length &&
            name.compare(name.size() - length, length, entry.extension) == 0)
            return entry.type;
    }
    return "application/octet-stream";
}

// The type is not set here: it stays the one a new HttpAnswer has.
HttpAnswer jsonAnswer(int status, const std::string &body)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// The kind comes from HookRunner::isSetter(), the same test methodAllowed() uses, so the list
// agrees with the methods a hook takes.
std::string hookList()
{
    cJSON *root = cJSON_CreateObject();
    cJSON *hooks = cJSON_AddArrayToObject(root, "hooks");
    for (const RegisteredHook &hook : hooksByRegistration()) {
        cJSON *entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "name", hook.name.c_str());
        cJSON_AddStringToObject(entry, "kind",
                                HookRunner::isSetter(hook.name) ? "setter" : "getter");
        cJSON_AddItemToArray(hooks, entry);
    }
    return printedJson(root);
}

// The query as sent: the fields are decoded strictly, by collectFields.
std::string rawQuery(const std::string &target)
{
    size_t mark = target.find('?');
    // Splits at the first mark: "/api/x?a=1?b" gives "a=1?b". No mark and nothing after the mark
    // both give an empty string.
    return mark == std::string::npos ? "" : target.substr(mark + 1);
}

// Copies the values out of the head, so the result does not depend on the head's lifetime.
std::vector<std::string> valuesOf(const RequestHead &head, http::field name)
{
    std::vector<std::string> values;
    auto range = head.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        values.emplace_back(it->value());
    return values;
}

// Each hook is answered at /api/<its name>, and the list of them at /api.
constexpr std::string_view HOOK_PREFIX = "/api/";
constexpr std::string_view HOOK_LIST_PATH = HOOK_PREFIX.substr(0, HOOK_PREFIX.size() - 1);

// Whether path is a hook's, and its name (empty for "/api/"); name may be null.
bool hookNameOf(const std::string &path, std::string *name)
{
    // A path shorter than the prefix compares unequal, so "/api" is no hook. name is left
    // untouched on false.
    if (path.compare(0, HOOK_PREFIX.size(), HOOK_PREFIX) != 0)
        return false;
    if (name != nullptr)
        *name = path.substr(HOOK_PREFIX.size());
    return true;
}

// True for "/api" and "/api/x" but not for "/apix", since the prefix includes its closing slash.
bool isApiPath(const std::string &path)
{
    return path == HOOK_LIST_PATH || hookNameOf(path, nullptr);
}

bool isGet(http::verb method)
{
    return method == http::verb::get || method == http::verb::head;
}

// Setters change the store: a link, an image or a page's script elsewhere can send a GET, so
// they take POST alone. Getters take GET and POST.
bool methodAllowed(const std::string &path, http::verb method, HttpAnswer *answer)
{
    std::string hook;
    // hookNameOf() has to run first, as it fills hook for isSetter(). For "/api" itself it returns
    // false, and the list follows the getters' rule.
    const bool setter = hookNameOf(path, &hook) && HookRunner::isSetter(hook);
    if (setter ? method == http::verb::post : isGet(method) || method == http::verb::post)
        return true;
    *answer = errorAnswer(405, setter ? "method not allowed: use POST" : "");
    answer->allow = setter ? "POST" : "GET, POST";
    return false;
}

// The hook's answer to request; without waiting, false where the hook would wait for the store.
bool hookAnswer(HookRunner &runner, const std::string &hook, const Request &request, bool wait,
                HttpAnswer *answer)
{
    // Fields that cannot be read give a finished answer and true even when wait is false: turning
    // them down needs no store. When the hook would have to wait, the caller comes again with wait
    // set, and the fields are collected anew.
    Fields fields;
    FieldsProblem problem;
    auto contentType = request.find(http::field::content_type);
    // A missing Content-Type reaches collectFields() as an empty string.
    const std::string type = contentType == request.end() ? "" : std::string(contentType->value());
    if (!collectFields(rawQuery(std::string(request.target())), type, request.body(), &fields,
                       &problem)) {
        *answer = errorAnswer(problem.status, problem.message);
        return true;
    }
    if (!wait)
        return runner.runWithoutWaiting(hook, fields, answer);
    *answer = runner.run(hook, fields);
    return true;
}

} // namespace

// The bytes of each asset are copied into files_, and index.html is stored twice, under its own
// name and under "/".
HttpRoutes::HttpRoutes(HookRunner &runner) : runner_(runner)
{
    for (const WebAsset *asset = WEB_ASSETS; asset->name != nullptr; ++asset) {
        const std::string name = asset->name;
        StaticFile file{std::string(reinterpret_cast<const char *>(asset->data), asset->size),
                        contentTypeOf(name)};
        files_["/" + name] = file;
        if (name == "index.html")
            files_["/"] = file;
    }
}

void HttpRoutes::addStatic(const std::string &path, const std::string &content)
{
    // The path's extension picks the type, and a path without any dot counts as JSON. A second
    // call for the same path replaces the first.
    files_[path] = {content, path.find('.') != std::string::npos ? contentTypeOf(path) : JSON_TYPE};
}

// True means refused, with answer filled in; on false answer is left as it was. The first failing
// check decides, so a foreign site gets 403 even where its method would earn a 405.
bool HttpRoutes::refuse(const RequestHead &head, unsigned long long bodyLength,
                        const SiteNames &site, HttpAnswer *answer) const
{
    // Without a Host an HTTP/1.1 request names no site to check.
    if (head.version() >= 11 && head.find(http::field::host) == head.end()) {
        *answer = errorAnswer(400, "Host missing: an HTTP/1.1 request must name it");
        return true;
    }
    std::string problem;
    if (!fromOwnSite(valuesOf(head, http::field::host), valuesOf(head, http::field::origin), site,
                     &problem)) {
        *answer = errorAnswer(403, problem);
        return true;
    }
    const std::string path = pathOf(std::string(head.target()));
    // Other paths pass whatever their method: a POST to /store gets its 404 later, from answer().
    // methodAllowed() has already written the 405 when this returns.
    if (isApiPath(path) && !methodAllowed(path, head.method(), answer))
        return true;
    if (bodyLength > MAX_BODY_SIZE) {
        *answer = errorAnswer(413);
        return true;
    }
    return false;
}

bool HttpRoutes::answerWithoutWaiting(const Request &request, HttpAnswer *answer)
{
    const std::string path = pathOf(std::string(request.target()));
    std::string hook;
    if (hookNameOf(path, &hook))
        return hookAnswer(runner_, hook, request, false, answer);
    // Decided by the path alone, so a POST to /store also takes the waiting way, though it ends as
    // a 404.
    if (path == "/store")
        return false;
    *answer = this->answer(request);
    return true;
}

// Hooks come first, then the list, /store and the files, so a static file added at one of the
// earlier paths is not served. Anything that is neither a hook nor a GET or HEAD is a 404.
HttpAnswer HttpRoutes::answer(const Request &request)
{
    const std::string path = pathOf(std::string(request.target()));
    const bool get = isGet(request.method());
    std::string hook;
    if (hookNameOf(path, &hook)) {
        HttpAnswer answer;
        // The result can be ignored: with wait set, hookAnswer() returns true on both of its ways
        // out.
        hookAnswer(runner_, hook, request, true, &answer);
        return answer;
    }
    if (path == HOOK_LIST_PATH && get)
        return jsonAnswer(200, hookList());
    if (path == "/store" && get)
        return jsonAnswer(200, runner_.settingsText());
    auto file = files_.find(path);
    if (!get || file == files_.end())
        return errorAnswer(404);
    HttpAnswer answer;
    answer.contentType = file->second.type;
    answer.body = file->second.content;
    return answer;
}

// Turns "/a%20b?x=1" into "/a b": the query goes first, then 2 * 16 + 0 = 32 makes the space. An
// incomplete or invalid escape is kept letter for letter.
std::string pathOf(const std::string &target)
{
    const std::string path = target.substr(0, target.find('?'));
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        int high = path[i] == '%' && i + 2 < path.size() ? hexValue(path[i + 1]) : -1;
        int low = high >= 0 ? hexValue(path[i + 2]) : -1;
        if (low < 0) {
            decoded += path[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Writes the trace lines, indented, and below them the request's own line, such as "client GET
// /nope 404: not found"; the colon part is left out when there is no error text.
void logRequest(const std::string &remote, const std::string &method, const std::string &path,
                const HttpAnswer &answer, const std::vector<std::string> &trace)
{
    std::string block;
    for (const std::string &line : trace)
        block += "  " + printable(line) + "\n";
    // The path is already decoded, so a "%0A" in it is a real line break here, and the client
    // picks the method's text too; hence printable() around each part.
    block += printable(remote) + " " + printable(method) + " " + printable(path) + " " +
             std::to_string(answer.status);
    if (!answer.error.empty())
        block += ": " + printable(answer.error);
    block += "\n";
    // Handed over as one block, so that the trace and its request line go out in a single call.
    addOutput(STDERR_FILENO, block);
    flushOutput();
}

} // namespace devhost
