// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The store calls the in-memory store kept since its last reset, and the observer that sees each
// one as it ends.
#pragma once

#include "devhost/store/store_core.h"

// Oldest first. Past STORE_LOG_LIMIT calls the log keeps no more (storeCallCount still counts
// them); the observer sees every one.
constexpr int STORE_LOG_LIMIT = 1024;
int storeCallCount();
int storeLoggedCount();
const StoreCall *storeLoggedCall(int position);
void storeClearLog();

typedef void (*StoreObserver)(void *context, const StoreCall *call);
void storeSetObserver(StoreObserver observer, void *context);
