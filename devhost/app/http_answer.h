// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What the host answers to one request before the connection writes it: a hook's answer, a
// route's and a refusal alike. An error answer carries its message twice, in the JSON body for
// the client and as text for the log line.
#pragma once

#include <string>

struct cJSON;

namespace devhost
{

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string allow; // the methods a 405 names
    std::string error; // what an error answer says, as its body says it; empty otherwise
};

// An error answer, a refusal's wherever it is found: {"error": message}, the message as given (a
// handler's ERR_MSG may be empty), or the status's own text.
HttpAnswer errorAnswer(int status, const std::string &message);
HttpAnswer errorAnswer(int status);

// {"error": message}, valid JSON whatever bytes the message holds (see jsonSafeText).
std::string errorBody(const std::string &message);

// Request bytes as a JSON string can carry them: valid UTF-8 as it is; a NUL, and every byte that
// is not part of a valid UTF-8 sequence, as the four characters \xNN.
std::string jsonSafeText(const std::string &bytes);

// The unformatted text of object, which it deletes.
std::string printedJson(cJSON *object);

} // namespace devhost
