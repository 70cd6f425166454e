// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The fields a hook sees, gathered from an HTTP request: the query string, then a form-encoded or
// flat JSON-object body. The module reads its fields as C strings and sees one value per name, so
// a request that a lenient parser would quietly bend is refused instead: a name given twice
// anywhere in the request, a NUL byte (raw, "%00" or "\u0000"), a percent sign without two hex
// digits, or a field without a name.
#pragma once

#include <map>
#include <string>

#include "devhost/app/http_answer.h"

namespace devhost
{

using Fields = std::map<std::string, std::string>;

// query: the request target's text after its '?', still percent-encoded, as it was sent; body:
// the body as it came. The media type of contentType is compared without regard to case and
// its parameters ("; charset=utf-8") are ignored. False with the refusal: 400, or 415 for a body
// of another type, saying what was wrong.
bool collectFields(const std::string &query, const std::string &contentType,
                   const std::string &body, Fields *fields, HttpAnswer *refusal);

// The value of one hex digit of a percent-encoding, or -1 for any other character.
int hexValue(char c);

} // namespace devhost
