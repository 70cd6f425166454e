// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Small parsers for vlancfg-host's command line.
#pragma once

#include <string>
#include <vector>

namespace devhost
{

// Splits a command into words as a shell would without running one: blanks separate words,
// '...' and "..." group, a backslash takes the next character as it is. No expansion of any
// kind. False, with a message, on an unterminated quote.
bool splitWords(const std::string &command, std::vector<std::string> *words, std::string *error);

// "HOST:PORT", "[IPV6]:PORT" or ":PORT" (loopback); port 0 asks for any free port.
bool parseListen(const std::string &text, std::string *host, int *port, std::string *error);

bool isLoopback(const std::string &host);

// "NAME=VALUE" into *name and *value; false when there is no '=' or the name is empty.
bool splitField(const std::string &text, std::string *name, std::string *value);

} // namespace devhost
