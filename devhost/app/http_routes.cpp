// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_routes.h"

#include <string.h>

#include <string_view>

#include <cjson/cJSON.h>

#include "devhost/app/web_assets.h"
#include "devhost/framework/tavolib_control.h"

namespace devhost
{

namespace
{

namespace http = boost::beast::http;

// Takes a request from its parsed head to its answer in steps that hand on a RoutedRequest.
// route() settles path, target and any refusal from the head alone; takeFields() adds a hook's
// fields once the body is in; answer() or answerWithoutWaiting() then acts on the target. Neither
// of those two looks at the refusal, so the caller has to check it first. The constructor and
// addStatic() fill files_, and a routed FILE request points into that table, which must outlive
// it.
constexpr const char *JSON_TYPE = "application/json";

struct ContentType {
    const char *extension;
    const char *type;
};

// Matched as suffixes, so the order is free: "x.json" does not end in ".js".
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

const char *contentTypeOf(const std::string &name)
{
    for (const ContentType &entry : CONTENT_TYPES) {
        size_t length = strlen(entry.extension);
        // Strictly longer, so the subtraction cannot wrap and a bare ".js" gets no type of its
        // own. The comparison is case-sensitive: "A.PNG" ends up as application/octet-stream.
        if (name.size() > length &&
            name.compare(name.size() - length, length, entry.extension) == 0)
            return entry.type;
    }
    return "application/octet-stream";
}

// Sets the body alone; status and type stay those a new HttpAnswer starts with, so /api and /store
// depend on these defaults.
HttpAnswer jsonAnswer(const std::string &body)
{
    HttpAnswer answer;
    answer.body = body;
    return answer;
}

// Builds {"hooks":[{"name":...,"kind":"getter"}]} in the order hooksByRegistration() gives. root
// owns the array and, once added, the entries; cJSON copies the name, so the loop's hook may go.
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

// One string per header line of that name, in order, and an empty vector when there is none.
// Repeated Host or Origin lines thus all reach the site check.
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

bool isGet(http::verb method)
{
    return method == http::verb::get || method == http::verb::head;
}

// Setters change the store: a link, an image or a page's script elsewhere can send a GET, so
// they take POST alone. Getters take GET and POST.
bool methodAllowed(bool setter, http::verb method, HttpAnswer *answer)
{
    // A setter refuses HEAD along with GET. answer is written on refusal alone, so route() can
    // pass an empty one.
    if (setter ? method == http::verb::post : isGet(method) || method == http::verb::post)
        return true;
    *answer = setter ? errorAnswer(405, "method not allowed: use POST") : errorAnswer(405);
    answer->allow = setter ? "POST" : "GET, POST";
    return false;
}

// Works on a copy of what has been filled in so far, so a refused request still carries its
// method, path and keepAlive for the steps that follow.
RoutedRequest refused(RoutedRequest request, HttpAnswer answer)
{
    request.refusal = std::move(answer);
    return request;
}

// Every Connection line counts, not the first alone: a close in any ends the connection after
// this answer (RFC 9112, 9.6); an HTTP/1.0 client keeps it only when it asks to.
bool keepsAlive(const RequestHead &head)
{
    bool close = false;
    bool keep = false;
    const auto lines = head.equal_range(http::field::connection);
    for (auto line = lines.first; line != lines.second; ++line)
        for (const auto &token : http::token_list(line->value())) {
            close = close || boost::beast::iequals(token, "close");
            keep = keep || boost::beast::iequals(token, "keep-alive");
        }
    // A close outweighs a keep-alive: "keep-alive, close" on HTTP/1.1 gives false. An HTTP/1.0
    // head (version 10) without either token gives false, with "Keep-Alive" true.
    return !close && (head.version() >= 11 || keep);
}

// The request's path, percent-decoded, without its query.
std::string pathOf(const std::string &target)
{
    // Cut before decoding, so an encoded "%3F" stays part of the path instead of starting a query.
    const std::string path = target.substr(0, target.find('?'));
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        // Both digits must lie inside the path: "%2F" gives 2 * 16 + 15 = 47, a slash, while a
        // trailing "%4" or a "%zz" is copied as it stands. Decoding happens once: "%252F" becomes
        // "%2F".
        int high = path[i] == '%' && i + 2 < path.size() ? hexValue(path[i + 1]) : -1;
        int low = high >= 0 ? hexValue(path[i + 2]) : -1;
        if (low < 0) {
            decoded += path[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
    }
    return decoded;
}

} // namespace

// Keeps a reference to runner, which must outlive this object. The asset table ends at the entry
// with a null name.
HttpRoutes::HttpRoutes(HookRunner &runner) : runner_(runner)
{
    for (const WebAsset *asset = WEB_ASSETS; asset->name != nullptr; ++asset) {
        const std::string name = asset->name;
        // Copied by size, not as a C string, so an image with zero bytes in it stays whole.
        StaticFile file{std::string(reinterpret_cast<const char *>(asset->data), asset->size),
                        contentTypeOf(name)};
        files_["/" + name] = file;
        if (name == "index.html")
            files_["/"] = file;
    }
}

void HttpRoutes::addStatic(const std::string &path, const std::string &content)
{
    // Replaces an earlier entry at the same path. Any dot counts, even in a directory: "/status"
    // is JSON, but "/v1.2/status" goes to contentTypeOf() and becomes application/octet-stream.
    files_[path] = {content, path.find('.') != std::string::npos ? contentTypeOf(path) : JSON_TYPE};
}

// The checks run in a fixed order, and the first to fail decides: Host, own site, method, body
// size. What the log and the connection need is filled in before them, so a refusal has it too.
RoutedRequest HttpRoutes::route(const RequestHead &head, unsigned long long bodyLength,
                                const SiteNames &site) const
{
    const std::string target(head.target());
    RoutedRequest request;
    request.method = std::string(head.method_string());
    request.path = pathOf(target);
    request.headOnly = head.method() == http::verb::head;
    request.keepAlive = keepsAlive(head);
    request.http10 = head.version() == 10;
    const std::string &path = request.path;
    // Without a Host an HTTP/1.1 request names no site to check.
    if (head.version() >= 11 && head.find(http::field::host) == head.end())
        return refused(request, errorAnswer(400, "Host missing: an HTTP/1.1 request must name it"));
    std::string problem;
    if (!fromOwnSite(valuesOf(head, http::field::host), valuesOf(head, http::field::origin), site,
                     &problem))
        return refused(request, errorAnswer(403, problem));
    request.get = isGet(head.method());
    // Tested before the other paths, so a static file added under "/api/" is never reached. "/api"
    // is shorter than the prefix and falls to the list; "/api/" asks for a hook with an empty
    // name.
    if (path.compare(0, HOOK_PREFIX.size(), HOOK_PREFIX) == 0) {
        request.target = RoutedRequest::Target::HOOK;
        request.hook = runner_.hookNamed(path.substr(HOOK_PREFIX.size()));
        // As sent: the fields are decoded strictly, by collectFields.
        const size_t mark = target.find('?');
        request.query = mark == std::string::npos ? "" : target.substr(mark + 1);
        auto contentType = head.find(http::field::content_type);
        if (contentType != head.end())
            request.contentType = std::string(contentType->value());
    } else if (path == HOOK_LIST_PATH) {
        request.target = RoutedRequest::Target::HOOK_LIST;
    } else if (path == "/store" && request.get) {
        request.target = RoutedRequest::Target::STORE;
    } else {
        auto file = files_.find(path);
        // A POST to a file, or to /store, leaves the target at NOT_FOUND and so ends as a 404, not
        // a 405.
        if (request.get && file != files_.end()) {
            request.target = RoutedRequest::Target::FILE;
            // Points at the map's own entry. Adding other paths does not move it, but addStatic()
            // on the same path changes what it shows.
            request.file = &file->second;
        }
    }
    const bool api = request.target == RoutedRequest::Target::HOOK ||
                     request.target == RoutedRequest::Target::HOOK_LIST;
    HttpAnswer answer;
    if (api && !methodAllowed(request.hook.setter, head.method(), &answer))
        return refused(request, answer);
    // A body of exactly MAX_BODY_SIZE passes. The limit holds for files and unknown paths as well
    // as hooks.
    if (bodyLength > MAX_BODY_SIZE)
        return refused(request, errorAnswer(413));
    return request;
}

void HttpRoutes::takeFields(const std::string &body, RoutedRequest *request) const
{
    if (request->target != RoutedRequest::Target::HOOK)
        return;
    // Read whole, the request leaves the connection as it asked.
    HttpAnswer refusal;
    // The refusal goes to a local first, so that request->refusal stays empty when the fields are
    // good.
    if (!collectFields(request->query, request->contentType, body, &request->fields, &refusal))
        request->refusal = refusal;
}

bool HttpRoutes::answerWithoutWaiting(const RoutedRequest &request, HttpAnswer *answer)
{
    // On false the caller still owes an answer and gets it from answer(), where waiting is
    // allowed. The default branch takes files, the hook list and unknown paths, none of which read
    // the store.
    switch (request.target) {
    case RoutedRequest::Target::HOOK:
        return runner_.runWithoutWaiting(request.hook, request.fields, answer);
    case RoutedRequest::Target::STORE:
        return false;
    default:
        *answer = this->answer(request);
        return true;
    }
}

HttpAnswer HttpRoutes::answer(const RoutedRequest &request)
{
    switch (request.target) {
    case RoutedRequest::Target::HOOK:
        return runner_.run(request.hook, request.fields);
    case RoutedRequest::Target::HOOK_LIST:
        // route() lets a POST to /api through its method check under a getter's rules; it is
        // turned down here.
        return request.get ? jsonAnswer(hookList()) : errorAnswer(404);
    case RoutedRequest::Target::STORE:
        return jsonAnswer(runner_.settingsText());
    case RoutedRequest::Target::FILE: {
        HttpAnswer answer;
        answer.contentType = request.file->type;
        answer.body = request.file->content;
        return answer;
    }
    case RoutedRequest::Target::NOT_FOUND:
        break;
    }
    return errorAnswer(404);
}

// With no parsed head to go by, keepAlive stays false and HEAD is recognised by its exact text. An
// empty method is shown as "-".
RoutedRequest refusedUnread(const std::string &in, const RequestRead &read, HttpAnswer refusal)
{
    std::string method;
    std::string target;
    requestLineOf(in, read, &method, &target);
    RoutedRequest request;
    request.method = method.empty() ? "-" : method;
    // refusal.status is read here, before the move below hands the refusal over.
    request.path = refusal.status == 414 ? "" : pathOf(target);
    request.headOnly = method == "HEAD";
    return refused(request, std::move(refusal));
}

} // namespace devhost
