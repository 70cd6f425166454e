#include "devhost/app/http_server.h"

#include <stdio.h>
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
    {413, "request body too large"},
    {415, "unsupported body type"},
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

void serveHook(HookRunner &runner, const httplib::Request &req, httplib::Response &res)
{
    Fields fields;
    FieldsProblem problem;
    if (!collectFields(req.params, req.get_header_value("Content-Type"), req.body, &fields,
                       &problem)) {
        sendJson(res, problem.status, errorBody(problem.message));
        return;
    }
    HookOutcome outcome = runner.run(req.matches[1], fields);
    sendJson(res, outcome.status, outcome.body);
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
    // Decided before the body is read: the HTTP library refuses a PUT without a body as
    // malformed before any route would see it.
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        bool api = req.path == "/api" || req.path.compare(0, 5, "/api/") == 0;
        if (!api || req.method == "GET" || req.method == "HEAD" || req.method == "POST")
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Allow", "GET, POST");
        sendJson(res, 405, errorBody(statusText(405)));
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            sendJson(res, res.status, errorBody(statusText(res.status)));
    });
    server.set_logger(logRequest);
}

} // namespace devhost
