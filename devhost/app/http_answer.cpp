// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_answer.h"

#include <stdlib.h>

#include <cjson/cJSON.h>

namespace devhost
{

namespace
{

struct StatusText {
    int status;
    const char *text;
};

// What an error answer says when nothing more specific was given.
constexpr StatusText STATUS_TEXTS[] = {
    {400, "malformed request"},
    {403, "a request from another site may not use this host"},
    {404, "not found"},
    {405, "method not allowed: use GET or POST"},
    {408, "the request body did not arrive in full within the read timeout"},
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

} // namespace

HttpAnswer errorAnswerSaying(int status, const std::string &message)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = errorBody(message);
    // The body takes the message as a C string, up to a NUL byte; the log shows what the client
    // was told.
    answer.error = message.c_str();
    return answer;
}

HttpAnswer errorAnswer(int status, const std::string &message)
{
    return errorAnswerSaying(status, message.empty() ? statusText(status) : message);
}

std::string errorBody(const std::string &message)
{
    cJSON *body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "error", message.c_str());
    return printedJson(body);
}

std::string printedJson(cJSON *object)
{
    char *text = cJSON_PrintUnformatted(object);
    std::string printed = text != nullptr ? text : "{}";
    free(text);
    cJSON_Delete(object);
    return printed;
}

} // namespace devhost
