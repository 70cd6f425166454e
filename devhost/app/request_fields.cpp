#include "devhost/app/request_fields.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>

#include <cjson/cJSON.h>

namespace devhost
{

namespace
{

std::string mediaType(const std::string &contentType)
{
    std::string type = contentType.substr(0, contentType.find(';'));
    std::string lower;
    for (char c : type)
        if (c != ' ' && c != '\t')
            lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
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

bool jsonFields(const std::string &body, Fields *fields, FieldsProblem *problem)
{
    cJSON *root = cJSON_ParseWithLength(body.data(), body.size());
    if (root == nullptr || !cJSON_IsObject(root)) {
        *problem = {400, root == nullptr ? "the body is not valid JSON"
                                         : "the JSON body must be an object of fields"};
        cJSON_Delete(root);
        return false;
    }
    for (const cJSON *member = root->child; member != nullptr; member = member->next) {
        std::string text;
        if (!fieldText(member, &text)) {
            *problem = {400, std::string("field \"") + member->string +
                                 "\" must be a string, a number or a boolean"};
            cJSON_Delete(root);
            return false;
        }
        (*fields)[member->string] = text;
    }
    cJSON_Delete(root);
    return true;
}

} // namespace

bool collectFields(const std::multimap<std::string, std::string> &params,
                   const std::string &contentType, const std::string &body, Fields *fields,
                   FieldsProblem *problem)
{
    fields->clear();
    for (const auto &param : params)
        (*fields)[param.first] = param.second;
    if (body.empty())
        return true;
    std::string type = mediaType(contentType);
    if (type == "application/x-www-form-urlencoded")
        return true;
    if (type == "application/json")
        return jsonFields(body, fields, problem);
    *problem = {415, "the body must be form-encoded (application/x-www-form-urlencoded) or a "
                     "JSON object (application/json)"};
    return false;
}

} // namespace devhost
