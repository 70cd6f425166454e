// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host's request parsing: a query, a content type and a body, split from the
// input at its first two line breaks, go through collectFields as the server hands them over (the
// query still encoded). Whatever the bytes, the fields are what the request carried, each name
// once and no NUL in any, or the request is refused with a 400 or a 415 and a message.
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>

#include <cjson/cJSON.h>
#include <httplib.h>

#include "devhost/app/request_fields.h"
#include "fuzz/fuzz_check.h"

namespace
{

const std::string FORM_TYPE = "application/x-www-form-urlencoded";

std::string mediaTypeOf(const std::string &contentType)
{
    std::string lower;
    for (char c : contentType.substr(0, contentType.find(';')))
        if (c != ' ' && c != '\t')
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

// The fields of form-encoded text as the HTTP library's decoder reads each name and value: for
// text that was taken, every '%' has two hex digits and the two decoders agree.
void addDecoded(const std::string &text, devhost::Fields *fields)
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
        const std::string name = httplib::detail::decode_url(pair.substr(0, equals), true);
        FUZZ_CHECK(fields->count(name) == 0);
        (*fields)[name] = equals == std::string::npos
                              ? ""
                              : httplib::detail::decode_url(pair.substr(equals + 1), true);
    }
}

devhost::Fields decoded(const std::string &text)
{
    devhost::Fields fields;
    addDecoded(text, &fields);
    return fields;
}

// The members of a JSON object body laid over the query's fields: strings as they are, booleans
// as 1 and 0; numbers only by name, their text being the parser's to choose.
void checkJsonFields(const std::string &body, const std::string &query,
                     const devhost::Fields &fields)
{
    devhost::Fields expected = decoded(query);
    cJSON *root = cJSON_ParseWithLength(body.data(), body.size());
    FUZZ_CHECK(cJSON_IsObject(root));
    for (const cJSON *member = root->child; member != nullptr; member = member->next) {
        FUZZ_CHECK(expected.count(member->string) == 0);
        if (cJSON_IsString(member))
            expected[member->string] = member->valuestring;
        else if (cJSON_IsBool(member))
            expected[member->string] = cJSON_IsTrue(member) ? "1" : "0";
        else
            expected[member->string] =
                fields.count(member->string) ? fields.at(member->string) : "";
    }
    cJSON_Delete(root);
    FUZZ_CHECK(fields == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t queryEnd = input.find('\n');
    const size_t typeEnd =
        queryEnd == std::string::npos ? queryEnd : input.find('\n', queryEnd + 1);
    const std::string query = input.substr(0, queryEnd);
    const std::string contentType =
        queryEnd == std::string::npos ? "" : input.substr(queryEnd + 1, typeEnd - queryEnd - 1);
    const std::string body = typeEnd == std::string::npos ? "" : input.substr(typeEnd + 1);

    devhost::Fields fields;
    devhost::HttpAnswer problem;
    const bool taken = devhost::collectFields(query, contentType, body, &fields, &problem);

    const std::string type = mediaTypeOf(contentType);
    if (!taken) {
        FUZZ_CHECK(!problem.error.empty());
        // The query is read first: a bad query is a 400 whatever the body's type.
        devhost::Fields queryFields;
        devhost::HttpAnswer queryProblem;
        const bool queryTaken = devhost::collectFields(query, "", "", &queryFields, &queryProblem);
        const bool otherType = !body.empty() && type != FORM_TYPE && type != "application/json";
        FUZZ_CHECK(problem.status == (queryTaken && otherType ? 415 : 400));
        return 0;
    }
    for (const auto &field : fields) {
        FUZZ_CHECK(!field.first.empty());
        FUZZ_CHECK(field.first.find('\0') == std::string::npos);
        FUZZ_CHECK(field.second.find('\0') == std::string::npos);
    }
    if (body.empty() || type == FORM_TYPE) {
        devhost::Fields expected = decoded(query);
        addDecoded(body, &expected);
        FUZZ_CHECK(fields == expected);
    } else {
        FUZZ_CHECK(type == "application/json");
        checkJsonFields(body, query, fields);
    }
    return 0;
}
