// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Heap use as the unit tests watch it: the allocations the module's own code makes, and cJSON's,
// with any chosen one made to fail.
#pragma once

namespace doubles
{

struct HeapCount {
    int allocations = 0; // calls, the failed one included
    int liveBlocks = 0;  // blocks allocated and not yet freed
    bool failed = false; // the chosen allocation was reached and returned null
};

// malloc, calloc, realloc and free called straight from libvlancfg.so's code. The test binary
// interposes them (they forward to the C library). Not available in a sanitizer build, which
// brings its own allocator, nor under valgrind, which replaces them.
bool moduleHeapWatchAvailable();
// Counts from zero until stopWatchingModuleHeap; allocation number failAt (from 1) returns null,
// 0 for none.
void watchModuleHeap(int failAt = 0);
void stopWatchingModuleHeap();
HeapCount moduleHeap();

// Installs cJSON hooks that count, and make allocation number failAt (from 1) return null.
void failJsonAllocation(int failAt);
// Back to cJSON's default allocator.
void restoreJsonAllocation();
HeapCount jsonHeap();

} // namespace doubles
