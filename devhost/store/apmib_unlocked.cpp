// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// libapmib.so's calls straight over the in-memory store, for a program with one thread and no
// store file: the fuzz targets and the builds without a C++ runtime. Each call is kept.
#include "devhost/store/store_core.h"
#include "platform/store.h"

extern "C" {

int apmib_get(int id, void *value)
{
    StoreCall call;
    int result = storeCoreGet(id, value, &call);
    storeCoreKeep(&call);
    return result;
}

int apmib_set(int id, void *value)
{
    StoreCall call;
    int result = storeCoreSet(id, value, &call);
    storeCoreKeep(&call);
    return result;
}

int apmib_update_web(int type)
{
    StoreCall call;
    int result = storeCoreCommit(type, &call);
    storeCoreKeep(&call);
    return result;
}

} // extern "C"
