// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The files of devhost/web, embedded at build time (embed_web.cmake) and served at /<name>.
#pragma once

#include <stddef.h>

namespace devhost
{

struct WebAsset {
    const char *name;
    const unsigned char *data;
    size_t size;
};

// In file name order, ended by an entry whose name is null.
extern const WebAsset WEB_ASSETS[];

} // namespace devhost
