// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The module's one way of putting numbers into text: printf's "%d" and "%s" (and "%%"), nothing
// else. C libraries spend far more on a whole printf than these texts need.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Writes the text into out as snprintf does: at most size - 1 characters and a terminating zero
// (nothing when size is 0). The result is the length of the whole text, so a result of size or
// more means it was cut.
__attribute__((format(printf, 3, 4))) size_t formatText(char *out, size_t size, const char *format,
                                                        ...);
size_t formatTextV(char *out, size_t size, const char *format, va_list args);

// One diagnostic line on standard output: the text and a line break.
__attribute__((format(printf, 1, 2))) void printLine(const char *format, ...);
