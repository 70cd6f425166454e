/*
 * Expands a small format language (%d, %s and %%) into a bounded buffer. formatText and printLine
 * only wrap their arguments for formatTextV, which sends each character through put.
 */
#include "platform/format_text.h"

#include <stdio.h>

namespace
{

// Longest diagnostic line, its line break not counted.
constexpr size_t LINE_SIZE = 64;

struct Output {
    char *out;
    size_t size;
    size_t length; // of the whole text so far, cut or not
};

void put(Output *output, char c)
{
    // The + 1 keeps the last byte for the terminator: size 4 stores indexes 0 to 2.
    if (output->length + 1 < output->size)
        output->out[output->length] = c;
    ++output->length;
}

void putDecimal(Output *output, int value)
{
    // Negating as unsigned also holds for INT_MIN, whose magnitude 2147483648 fills all ten
    // digits.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : value;
    char digits[10];
    int count = 0;
    // Digits come out lowest first, so 120 is stored as 0, 2, 1 and written backwards below.
    // Testing last gives 0 its one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        put(output, '-');
    while (count > 0)
        put(output, digits[--count]);
}

} // namespace

size_t formatTextV(char *out, size_t size, const char *format, va_list args)
{
    Output output = {out, size, 0};
    for (const char *at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            put(&output, *at);
            continue;
        }
        ++at;
        if (*at == 'd') {
            putDecimal(&output, va_arg(args, int));
        } else if (*at == 's') {
            for (const char *text = va_arg(args, const char *); *text != '\0'; ++text)
                put(&output, *text);
        } else if (*at == '%') {
            put(&output, '%');
        } else {
            break; // no other conversion: the text ends here
        }
    }
    // Cut text ends in the last byte: "abcdef" with size 4 leaves "abc" and returns 6, so a result
    // of size or more means truncation.
    if (size != 0)
        out[output.length < size ? output.length : size - 1] = '\0';
    return output.length;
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
