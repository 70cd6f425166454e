// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "core/format_text.h"

#include <stdio.h>

namespace
{

// Room for the longest diagnostic line, the empty 802.1Q report's: under 200 characters.
constexpr size_t LINE_SIZE = 256;

// Appends text at length, writing only what fits in room; the new length, cut or not. The state
// goes by value: a store through a char pointer could change anything a pointer reaches.
inline size_t putText(char *out, size_t room, size_t length, const char *text)
{
    for (; *text != '\0'; ++text, ++length)
        if (length < room)
            out[length] = *text;
    return length;
}

// value in decimal, written from the end of digits, which holds a sign, ten digits at most and
// the terminating zero; the first character.
const char *decimal(int value, char (&digits)[12])
{
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : value;
    char *first = digits + sizeof digits - 1;
    *first = '\0';
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return first;
}

} // namespace

size_t formatTextV(char *out, size_t size, const char *format, va_list args)
{
    const size_t room = size != 0 ? size - 1 : 0;
    size_t length = 0;
    char digits[12];
    for (const char *at = format; *at != '\0'; ++at) {
        const char *text;
        if (*at != '%') {
            if (length < room)
                out[length] = *at;
            ++length;
            continue;
        }
        ++at;
        if (*at == 'd')
            text = decimal(va_arg(args, int), digits);
        else if (*at == 's')
            text = va_arg(args, const char *);
        else if (*at == '%')
            text = "%";
        else
            break; // no other conversion: the text ends here
        length = putText(out, room, length, text);
    }
    if (size != 0)
        out[length < room ? length : room] = '\0';
    return length;
}

size_t formatText(char *out, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    size_t length = formatTextV(out, size, format, args);
    va_end(args);
    return length;
}

void printLine(const char *format, ...)
{
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    formatTextV(line, sizeof line, format, args);
    va_end(args);
    puts(line);
}
