// The development host's request parsing: a query, a content type and a body, split from the
// input at its first two line breaks, go through the HTTP library's own query and form parsing
// (as the server runs it) and then collectFields. Whatever the bytes, the fields are what the
// request carried, or the request is refused with a 400 or a 415 and a message.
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

// The last value of each name, as a hook sees repeated fields.
devhost::Fields lastValues(const httplib::Params &params)
{
    devhost::Fields fields;
    for (const auto &param : params)
        fields[param.first] = param.second;
    return fields;
}

// The members of a JSON object body laid over the query's fields: strings as they are, booleans
// as 1 and 0; numbers only by name, their text being the parser's to choose.
void checkJsonFields(const std::string &body, const httplib::Params &query,
                     const devhost::Fields &fields)
{
    devhost::Fields expected = lastValues(query);
    cJSON *root = cJSON_ParseWithLength(body.data(), body.size());
    FUZZ_CHECK(cJSON_IsObject(root));
    for (const cJSON *member = root->child; member != nullptr; member = member->next) {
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

    // What the server hands to the route: the query's fields, then a form body's.
    httplib::Params queryParams;
    if (!query.empty())
        httplib::detail::parse_query_text(query, queryParams);
    httplib::Params params = queryParams;
    if (contentType.compare(0, FORM_TYPE.size(), FORM_TYPE) == 0)
        httplib::detail::parse_query_text(body, params);

    devhost::Fields fields;
    devhost::FieldsProblem problem{0, ""};
    const bool taken = devhost::collectFields(params, contentType, body, &fields, &problem);

    const std::string type = mediaTypeOf(contentType);
    if (body.empty() || type == FORM_TYPE) {
        FUZZ_CHECK(taken);
        FUZZ_CHECK(fields == lastValues(params));
    } else if (type == "application/json") {
        if (taken)
            checkJsonFields(body, queryParams, fields);
        else
            FUZZ_CHECK(problem.status == 400 && !problem.message.empty());
    } else {
        FUZZ_CHECK(!taken && problem.status == 415 && !problem.message.empty());
    }
    return 0;
}
