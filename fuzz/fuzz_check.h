// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// What a harness asserts after each run. A broken promise aborts, which libFuzzer reports as a
// crash and saves the input that caused it.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);        \
            abort();                                                                               \
        }                                                                                          \
    } while (0)
