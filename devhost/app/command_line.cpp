// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/command_line.h"

#include <stdlib.h>

namespace devhost
{

bool splitWords(const std::string &command, std::vector<std::string> *words, std::string *error)
{
    words->clear();
    std::string word;
    // Kept apart from word being empty, so that a quoted empty string still counts as a word.
    bool inWord = false;
    char quote = '\0';
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        // Tested before the backslash, which is an ordinary character within single quotes.
        if (quote == '\'') {
            if (c == '\'')
                quote = '\0';
            else
                word += c;
        } else if (c == '\\' && i + 1 < command.size()) {
            // Also applies within double quotes, to whatever character follows. A backslash that
            // ends the command has nothing to take and is kept as it is.
            word += command[++i];
            inWord = true;
        } else if (quote == '"') {
            if (c == '"')
                quote = '\0';
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words->push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != '\0') {
        *error = std::string("unterminated ") + quote + " in \"" + command + "\"";
        return false;
    }
    if (inWord)
        words->push_back(word);
    return true;
}

bool parseListen(const std::string &text, std::string *host, int *port, std::string *error)
{
    // The last colon separates the port, so "[::1]:80" splits into "[::1]" and "80". The error is
    // set ahead for every failing return and cleared on success; *host and *port change only then.
    size_t colon = text.rfind(':');
    *error = "--listen " + text + ": expected HOST:PORT, such as 127.0.0.1:8080";
    if (colon == std::string::npos)
        return false;
    std::string name = text.substr(0, colon);
    std::string digits = text.substr(colon + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        name = "127.0.0.1";
    // Five digits at most keep atoi within int's range; the port's own limit is checked on the
    // number.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = atoi(digits.c_str());
    if (value > 65535)
        return false;
    *host = name;
    *port = value;
    error->clear();
    return true;
}

bool isLoopback(const std::string &host)
{
    // Compares text without resolving names, and expects an IPv6 address without brackets, as
    // parseListen leaves it.
    return host == "localhost" || host == "::1" || host.compare(0, 4, "127.") == 0;
}

bool splitField(const std::string &text, std::string *name, std::string *value)
{
    // Only the first equals sign separates: "a=b=c" gives "a" and "b=c", and "a=" gives an empty
    // value.
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    *name = text.substr(0, equals);
    *value = text.substr(equals + 1);
    return true;
}

} // namespace devhost
