// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/http_answer.h"

#include <stdlib.h>

#include <cjson/cJSON.h>

#include "devhost/app/log_text.h"

namespace devhost
{

namespace
{

// Builds error answers and prints the host's JSON bodies. An error given by status alone takes its
// message from the table below and then goes the same way as one with its own message. cJSON ends
// a string at the first NUL and does not check UTF-8 when it prints, so errorBody passes the
// message through jsonSafeText first. The answer's error field keeps the message unescaped.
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
    // A status without a row, such as 502, ends here.
    return "request failed";
}

// The length of the valid UTF-8 sequence at text[at], 0 when there is none: no overlong form, no
// surrogate, nothing past U+10FFFF.
size_t utf8SequenceAt(const std::string &text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    struct Form {
        unsigned char lowLead, highLead; // of the lead byte
        unsigned char low, high;         // of the second byte
        size_t length;
    };
    static constexpr Form FORMS[] = {
        {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3}, {0xe1, 0xec, 0x80, 0xbf, 3},
        {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3}, {0xf0, 0xf0, 0x90, 0xbf, 4},
        {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
    };
    // C3 A9 matches the first row and gives 2. ED A0 80 finds its row by the lead, but A0 lies
    // above that row's 9F, so the result is 0.
    for (const Form &form : FORMS) {
        if (lead < form.lowLead || lead > form.highLead)
            continue;
        // Must precede the reads below: a sequence cut off by the end of the text, such as a final
        // E2 82, counts as invalid.
        if (at + form.length > text.size())
            return 0;
        const unsigned char second = static_cast<unsigned char>(text[at + 1]);
        if (second < form.low || second > form.high)
            return 0;
        for (size_t i = 2; i < form.length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                return 0;
        return form.length;
    }
    // Reached by leads that no row covers: 80 to C1 and F5 to FF.
    return 0;
}

} // namespace

std::string jsonSafeText(const std::string &bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        // NUL is tested apart because utf8SequenceAt would accept it as a one-byte sequence.
        const size_t length = bytes[at] == '\0' ? 0 : utf8SequenceAt(bytes, at);
        if (length > 0) {
            text.append(bytes, at, length);
            at += length;
            continue;
        }
        appendEscapedByte(&text, static_cast<unsigned char>(bytes[at]));
        // Moves on by one byte only, so the next is tried as a lead of its own: in C3 41 the C3 is
        // escaped and the "A" kept.
        ++at;
    }
    return text;
}

HttpAnswer errorAnswer(int status, const std::string &message)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = errorBody(message);
    answer.error = message;
    return answer;
}

HttpAnswer errorAnswer(int status)
{
    return errorAnswer(status, statusText(status));
}

std::string errorBody(const std::string &message)
{
    cJSON *body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "error", jsonSafeText(message).c_str());
    return printedJson(body);
}

std::string printedJson(cJSON *object)
{
    char *text = cJSON_PrintUnformatted(object);
    // The print gives null when it fails, and the body is then "{}"; free accepts that null too.
    std::string printed = text != nullptr ? text : "{}";
    free(text);
    cJSON_Delete(object);
    return printed;
}

} // namespace devhost
