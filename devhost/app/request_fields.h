// The fields a hook sees, gathered from an HTTP request: the query string, then a form-encoded or
// flat JSON-object body. A later field of the same name wins.
#pragma once

#include <map>
#include <string>

namespace devhost
{

using Fields = std::map<std::string, std::string>;

struct FieldsProblem {
    int status;
    std::string message;
};

// params: the query's fields and, for a form-encoded body, the body's (the HTTP library parses
// both, in that order). False with the HTTP status and message for a body that is not JSON, not
// a flat JSON object, or of another type.
bool collectFields(const std::multimap<std::string, std::string> &params,
                   const std::string &contentType, const std::string &body, Fields *fields,
                   FieldsProblem *problem);

} // namespace devhost
