// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/log_text.h"

#include <stdio.h>

namespace devhost
{

std::string printable(const std::string &text)
{
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
            continue;
        }
        appendEscapedByte(&shown, byte);
    }
    return shown;
}

void appendEscapedByte(std::string *text, unsigned char byte)
{
    char escaped[5];
    snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    *text += escaped;
}

} // namespace devhost
