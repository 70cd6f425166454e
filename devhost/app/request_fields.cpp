// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/request_fields.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>

#include <cjson/cJSON.h>

namespace devhost
{

namespace
{

const std::string FORM_TYPE = "application/x-www-form-urlencoded";
const std::string JSON_TYPE = "application/json";

std::string mediaType(const std::string &contentType)
{
    std::string type = contentType.substr(0, contentType.find(';'));
    std::string lower;
    for (char c : type)
        if (c != ' ' && c != '\t')
            lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

bool fail(HttpAnswer *problem, const std::string &message)
{
    *problem = errorAnswer(400, message);
    return false;
}

// Adds one field; a name met before, in the query or the body, is refused.
bool addField(const std::string &name, const std::string &value, Fields *fields,
              HttpAnswer *problem)
{
    if (name.find('\0') != std::string::npos)
        return fail(problem, "a field name holds a NUL byte");
    if (value.find('\0') != std::string::npos)
        return fail(problem, "field " + quoted(name) + " holds a NUL byte");
    if (!fields->emplace(name, value).second)
        return fail(problem, "field " + quoted(name) + " given twice");
    return true;
}

// Form decoding: '+' is a blank and '%' is followed by exactly two hex digits.
bool decode(const std::string &text, const char *where, std::string *decoded, HttpAnswer *problem)
{
    decoded->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            *decoded += ' ';
        } else if (text[i] != '%') {
            *decoded += text[i];
        } else {
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return fail(problem, "bad percent-encoding " + quoted(text.substr(i, 3)) + " in " +
                                         where + ": '%' must be followed by two hex digits");
            *decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return true;
}

// name=value pairs joined by '&'; empty pairs (a trailing '&') are skipped, a pair without '='
// is a name with an empty value.
bool formFields(const std::string &text, const char *where, Fields *fields, HttpAnswer *problem)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const size_t equals = pair.find('=');
        std::string name;
        std::string value;
        if (!decode(pair.substr(0, equals), where, &name, problem) ||
            !decode(equals == std::string::npos ? "" : pair.substr(equals + 1), where, &value,
                    problem))
            return false;
        if (name.empty())
            return fail(problem, std::string("a field without a name in ") + where);
        if (!addField(name, value, fields, problem))
            return false;
    }
    return true;
}

// A JSON member's value as the field text a form would carry: numbers in decimal, booleans as
// 1 and 0. False for anything that is no single value.
bool fieldText(const cJSON *value, std::string *text)
{
    if (cJSON_IsString(value)) {
        *text = value->valuestring;
        return true;
    }
    if (cJSON_IsBool(value)) {
        *text = cJSON_IsTrue(value) ? "1" : "0";
        return true;
    }
    if (!cJSON_IsNumber(value))
        return false;
    char digits[64];
    double number = value->valuedouble;
    if (floor(number) == number && fabs(number) < 1e15)
        snprintf(digits, sizeof digits, "%.0f", number);
    else
        snprintf(digits, sizeof digits, "%.17g", number);
    *text = digits;
    return true;
}

// The parser turns "\u0000" into a NUL that ends its C string, so it is looked for in the text.
// Escapes come in pairs, so "\\u0000" (a backslash, then "u0000") is no NUL.
bool hasEscapedNul(const std::string &body)
{
    for (size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] != '\\')
            continue;
        if (body.compare(i + 1, 5, "u0000") == 0)
            return true;
        ++i;
    }
    return false;
}

bool jsonFields(const std::string &body, Fields *fields, HttpAnswer *problem)
{
    // Nothing but blanks may follow the object: the string's own terminating zero ends the text.
    cJSON *root = cJSON_ParseWithLengthOpts(body.c_str(), body.size() + 1, nullptr, true);
    if (root == nullptr || !cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return fail(problem, root == nullptr ? "the body is not valid JSON"
                                             : "the JSON body must be an object of fields");
    }
    bool ok = true;
    if (hasEscapedNul(body))
        ok = fail(problem, "a NUL character (\\u0000) in the JSON body");
    for (const cJSON *member = root->child; ok && member != nullptr; member = member->next) {
        std::string text;
        if (member->string[0] == '\0')
            ok = fail(problem, "a field without a name in the body");
        else if (!fieldText(member, &text))
            ok = fail(problem, "field " + quoted(member->string) +
                                   " must be a string, a number or a boolean");
        else
            ok = addField(member->string, text, fields, problem);
    }
    cJSON_Delete(root);
    return ok;
}

} // namespace

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool collectFields(const std::string &query, const std::string &contentType,
                   const std::string &body, Fields *fields, HttpAnswer *problem)
{
    fields->clear();
    if (query.find('\0') != std::string::npos)
        return fail(problem, "a NUL byte in the query");
    if (!formFields(query, "the query", fields, problem))
        return false;
    if (body.empty())
        return true;
    const std::string type = mediaType(contentType);
    if (type != FORM_TYPE && type != JSON_TYPE) {
        *problem =
            errorAnswer(415, "the body must be form-encoded (application/x-www-form-urlencoded) or "
                             "a JSON object (application/json)");
        return false;
    }
    if (body.find('\0') != std::string::npos)
        return fail(problem, "a NUL byte in the body");
    if (type == FORM_TYPE)
        return formFields(body, "the body", fields, problem);
    return jsonFields(body, fields, problem);
}

} // namespace devhost
