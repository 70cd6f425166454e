// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/store/value_text.h"

#include "devhost/store/store_call_line.h"

namespace devhost
{

std::string storeCallLine(const StoreCall &call, const std::string &commitNote)
{
    // The + 1 passed below covers the terminator's place that std::string keeps behind its
    // characters.
    std::string line(::storeCallLine(&call, commitNote.c_str(), nullptr, 0), '\0');
    ::storeCallLine(&call, commitNote.c_str(), line.data(), line.size() + 1);
    return line;
}

std::string storeFailureText(const StoreCall &call, const std::string &commitNote)
{
    std::string text(::storeFailureText(&call, commitNote.c_str(), nullptr, 0), '\0');
    ::storeFailureText(&call, commitNote.c_str(), text.data(), text.size() + 1);
    return text;
}

} // namespace devhost
