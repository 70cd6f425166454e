// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Text from a client on the developer's terminal. A path, a method or a header value may hold a
// line break or an escape sequence (any page can make the browser send one): in the log every
// byte outside printable ASCII, and the backslash, is written as \xNN, so one request stays one
// line and the terminal takes no command from it.
#pragma once

#include <string>

namespace devhost
{

std::string printable(const std::string &text);
// Appends byte as \xNN: how the log, and an error body, show a byte they cannot show as it is.
void appendEscapedByte(std::string *text, unsigned char byte);

} // namespace devhost
