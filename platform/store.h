// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The router configuration store (libapmib.so). Every call returns nonzero on success, 0 on
// failure; a failed read leaves the caller's buffer as it was.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int apmib_get(int id, void *value);
int apmib_set(int id, void *value);
int apmib_update_web(int type);

#ifdef __cplusplus
} // extern "C"
#endif
