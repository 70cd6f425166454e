#include "devhost/app/http_server.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include <cjson/cJSON.h>

#include "devhost/app/web_assets.h"
#include "devhost/host/host_control.h"

namespace devhost
{

namespace
{

constexpr const char *JSON_TYPE = "application/json";

struct ContentType {
    const char *extension;
    const char *type;
};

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
        if (name.size() > length &&
            name.compare(name.size() - length, length, entry.extension) == 0)
            return entry.type;
    }
    return "application/octet-stream";
}

struct StatusText {
    int status;
    const char *text;
};

// What an error answer says when nothing more specific was given.
constexpr StatusText STATUS_TEXTS[] = {
    {400, "malformed request"},
    {404, "not found"},
    {405, "method not allowed: use GET or POST"},
    {408, "the request body did not arrive in full within the read timeout"},
    {413, "request body too large"},
    {414, "request line too long: at most 8192 bytes"},
    {415, "unsupported body type"},
    {431, "request headers too large: at most 16384 bytes in all"},
    {500, "internal error"},
};

const char *statusText(int status)
{
    for (const StatusText &entry : STATUS_TEXTS)
        if (entry.status == status)
            return entry.text;
    return "request failed";
}

void sendJson(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, JSON_TYPE);
}

std::string hookList()
{
    cJSON *root = cJSON_CreateObject();
    cJSON *hooks = cJSON_AddArrayToObject(root, "hooks");
    for (const RegisteredHook &hook : registeredHooks()) {
        cJSON *entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "name", hook.name.c_str());
        cJSON_AddStringToObject(entry, "kind",
                                HookRunner::isSetter(hook.name) ? "setter" : "getter");
        cJSON_AddItemToArray(hooks, entry);
    }
    char *text = cJSON_PrintUnformatted(root);
    std::string body = text;
    free(text);
    cJSON_Delete(root);
    return body;
}

// The query as sent: the HTTP library's own decoding of it is lenient and keeps one value of a
// repeated field.
std::string rawQuery(const httplib::Request &req)
{
    size_t mark = req.target.find('?');
    return mark == std::string::npos ? "" : req.target.substr(mark + 1);
}

void serveHook(HookRunner &runner, const httplib::Request &req, httplib::Response &res)
{
    Fields fields;
    FieldsProblem problem;
    if (!collectFields(rawQuery(req), req.get_header_value("Content-Type"), req.body, &fields,
                       &problem)) {
        sendJson(res, problem.status, errorBody(problem.message));
        return;
    }
    HookOutcome outcome = runner.run(req.matches[1], fields);
    sendJson(res, outcome.status, outcome.body);
}

size_t headersSize(const httplib::Request &req)
{
    size_t size = 0;
    for (const auto &header : req.headers)
        size += header.first.size() + header.second.size() + 4; // ": " and CRLF
    return size;
}

// The body's length as the client gave it: one Content-Length of decimal digits. The HTTP library
// reads "twelve" as 0 and would leave the body to be taken as the next request.
bool contentLength(const httplib::Request &req, unsigned long long *length, std::string *problem)
{
    size_t count = req.get_header_value_count("Content-Length");
    *length = 0;
    if (count == 0)
        return true;
    const std::string text = req.get_header_value("Content-Length");
    if (count > 1) {
        *problem = "Content-Length given twice";
        return false;
    }
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        *problem = "Content-Length \"" + text + "\" is not a number";
        return false;
    }
    *length = strtoull(text.c_str(), nullptr, 10);
    return true;
}

// Whatever the path: checked before routing, so before the body is read.
httplib::Server::HandlerResponse checkRequest(const httplib::Request &req, httplib::Response &res)
{
    if (headersSize(req) > MAX_HEADERS_SIZE) {
        sendJson(res, 431, errorBody(statusText(431)));
        return httplib::Server::HandlerResponse::Handled;
    }
    unsigned long long length = 0;
    std::string problem;
    if (!contentLength(req, &length, &problem)) {
        sendJson(res, 400, errorBody(problem));
        return httplib::Server::HandlerResponse::Handled;
    }
    // Decided before the body is read: the HTTP library refuses a PUT without a body as
    // malformed before any route would see it.
    bool api = req.path == "/api" || req.path.compare(0, 5, "/api/") == 0;
    if (!api || req.method == "GET" || req.method == "HEAD" || req.method == "POST")
        return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("Allow", "GET, POST");
    sendJson(res, 405, errorBody(statusText(405)));
    return httplib::Server::HandlerResponse::Handled;
}

// The HTTP library answers 400 both for a body that never came and for one it could not take;
// a body short of its length is the first (the client stalled past the read timeout).
void answerError(const httplib::Request &req, httplib::Response &res)
{
    unsigned long long length = 0;
    std::string problem;
    if (res.status == 400 && res.body.empty() && contentLength(req, &length, &problem) &&
        req.body.size() < length)
        res.status = 408;
    if (res.body.empty())
        sendJson(res, res.status, errorBody(statusText(res.status)));
}

std::string errorOf(const httplib::Response &res)
{
    if (res.status < 400)
        return "";
    cJSON *body = cJSON_ParseWithLength(res.body.data(), res.body.size());
    const cJSON *error = cJSON_GetObjectItemCaseSensitive(body, "error");
    std::string text = cJSON_IsString(error) ? error->valuestring : "";
    cJSON_Delete(body);
    return text;
}

// One line per request, after its trace lines, written whole so that concurrent requests do not
// interleave.
void logRequest(const httplib::Request &req, const httplib::Response &res)
{
    static std::mutex *logLock = new std::mutex();
    std::string block;
    for (const std::string &line : takeTrace())
        block += "  " + line + "\n";
    block += req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status);
    std::string error = errorOf(res);
    if (!error.empty())
        block += ": " + error;
    block += "\n";
    std::lock_guard<std::mutex> guard(*logLock);
    fwrite(block.data(), 1, block.size(), stderr);
}

} // namespace

void addStaticRoute(httplib::Server &server, const std::string &path, const std::string &content)
{
    const char *type = path.find('.') != std::string::npos ? contentTypeOf(path) : JSON_TYPE;
    server.Get(path, [content, type](const httplib::Request &, httplib::Response &res) {
        res.set_content(content, type);
    });
}

void setUpServer(httplib::Server &server, HookRunner &runner)
{
    server.set_payload_max_length(MAX_BODY_SIZE);
    // Replies are small: sent at once, not held back waiting for the client's acknowledgement.
    server.set_tcp_nodelay(true);
    // Short keep-alive so that a stop does not wait long for idle connections.
    server.set_keep_alive_timeout(1);
    for (const WebAsset *asset = WEB_ASSETS; asset->name != nullptr; ++asset) {
        std::string name = asset->name;
        auto serveAsset = [asset, name](const httplib::Request &, httplib::Response &res) {
            res.set_content(reinterpret_cast<const char *>(asset->data), asset->size,
                            contentTypeOf(name));
        };
        server.Get("/" + name, serveAsset);
        if (name == "index.html")
            server.Get("/", serveAsset);
    }
    server.Get("/api", [](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, hookList());
    });
    server.Get("/store", [&runner](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, runner.settingsText());
    });
    auto hook = [&runner](const httplib::Request &req, httplib::Response &res) {
        serveHook(runner, req, res);
    };
    server.Get("/api/(.+)", hook);
    server.Post("/api/(.+)", hook);
    server.set_pre_routing_handler(checkRequest);
    server.set_error_handler(answerError);
    server.set_logger(logRequest);
}

} // namespace devhost
