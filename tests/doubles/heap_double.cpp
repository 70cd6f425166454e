// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "tests/doubles/heap_double.h"

#include <cjson/cJSON.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
// Set for clang, which reports sanitizers through __has_feature; the test further down covers
// compilers that define __SANITIZE_ADDRESS__ instead. Either one removes the interposed functions
// at the end, which would clash with the sanitizer's own allocator.
#define VLANCFG_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VLANCFG_SANITIZER_HEAP 1
#endif

namespace doubles
{

namespace
{

// Plain zero-initialised data only: malloc may run before any constructor.
struct CodeRange {
    uintptr_t begin;
    uintptr_t end;
};
constexpr int MAX_CODE_RANGES = 4;
CodeRange moduleCode[MAX_CODE_RANGES];
int moduleCodeRanges;
bool watching;
[[maybe_unused]] bool probing; // read only by the interposer, absent in a sanitizer build
[[maybe_unused]] bool probeReached;
int moduleFailAt;
HeapCount moduleCount;

int jsonFailAt;
HeapCount jsonCount;

// Callback for dl_iterate_phdr: 0 moves on to the next loaded object, anything else ends the walk.
// Only executable load segments are kept, as return addresses can point nowhere else.
int findModuleCode(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name == nullptr || strstr(info->dlpi_name, "libvlancfg.so") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && moduleCodeRanges < MAX_CODE_RANGES; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
            continue;
        // Segment addresses are relative to where the library was loaded: base 0x7f0000000000 with
        // p_vaddr 0x1000 and p_memsz 0x500 gives the range from 0x7f0000001000 up to, but not
        // including, 0x7f0000001500.
        uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        moduleCode[moduleCodeRanges++] = {begin, begin + segment.p_memsz};
    }
    return 1;
}

[[maybe_unused]] bool calledFromModule(void *returnAddress)
{
    auto address = reinterpret_cast<uintptr_t>(returnAddress);
    for (int i = 0; i < moduleCodeRanges; ++i)
        if (address >= moduleCode[i].begin && address < moduleCode[i].end)
            return true;
    return false;
}

// True when this module allocation is the one to fail.
[[maybe_unused]] bool countModuleAllocation()
{
    ++moduleCount.allocations;
    // The count is raised first, so allocations number from 1 and a failAt of 0 never matches.
    // Only the exact number fails; later allocations succeed again.
    if (moduleCount.allocations != moduleFailAt)
        return false;
    moduleCount.failed = true;
    return true;
}

void *failingJsonMalloc(size_t size)
{
    ++jsonCount.allocations;
    if (jsonCount.allocations == jsonFailAt) {
        jsonCount.failed = true;
        return nullptr;
    }
    void *block = malloc(size);
    if (block != nullptr)
        ++jsonCount.liveBlocks;
    return block;
}

void countingJsonFree(void *block)
{
    if (block != nullptr)
        --jsonCount.liveBlocks;
    free(block);
}

} // namespace

bool moduleHeapWatchAvailable()
{
#ifdef VLANCFG_SANITIZER_HEAP
    return false;
#else
    // Valgrind replaces malloc even in the executable, and then the module's calls pass us by.
    void *(*volatile allocate)(size_t) = malloc;
    probing = true;
    probeReached = false;
    // Called through the volatile pointer because a compiler may drop a malloc whose block is only
    // freed, and the probe would then report no watch.
    free(allocate(1));
    probing = false;
    return probeReached;
#endif
}

void watchModuleHeap(int failAt)
{
    // Looked up only until ranges are found, so a call made before the library is loaded finds
    // nothing and the next call searches again.
    if (moduleCodeRanges == 0)
        dl_iterate_phdr(findModuleCode, nullptr);
    moduleCount = HeapCount();
    moduleFailAt = failAt;
    // Switched on last, once the counters and failAt are in place. Without a known range it stays
    // off and the counts remain zero.
    watching = moduleCodeRanges > 0;
}

void stopWatchingModuleHeap()
{
    watching = false;
}

HeapCount moduleHeap()
{
    return moduleCount;
}

void failJsonAllocation(int failAt)
{
    jsonCount = HeapCount();
    jsonFailAt = failAt;
    // Given its own malloc, cJSON grows its print buffer by allocating, copying and freeing
    // instead of realloc, so growth is counted too. Blocks allocated before this call but freed
    // after it would push liveBlocks below zero.
    cJSON_Hooks hooks = {failingJsonMalloc, countingJsonFree};
    cJSON_InitHooks(&hooks);
}

void restoreJsonAllocation()
{
    cJSON_InitHooks(nullptr);
}

HeapCount jsonHeap()
{
    return jsonCount;
}

} // namespace doubles

#ifndef VLANCFG_SANITIZER_HEAP
// The C library's own entry points, so the interposed functions forward to the one allocator.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);
extern "C" void __libc_free(void *block);

using doubles::calledFromModule;
using doubles::countModuleAllocation;
using doubles::moduleCount;
using doubles::probeReached;
using doubles::probing;
using doubles::watching;

extern "C" {

void *malloc(size_t size) noexcept
{
    // Noted before the caller is checked, since the probe comes from the test binary and not from
    // the module.
    if (probing)
        probeReached = true;
    // The return address has to be taken in this function itself; inside a helper it could name
    // this function as the caller.
    if (!watching || !calledFromModule(__builtin_return_address(0)))
        return __libc_malloc(size);
    if (countModuleAllocation())
        return nullptr;
    void *block = __libc_malloc(size);
    if (block != nullptr)
        ++moduleCount.liveBlocks;
    return block;
}

void *calloc(size_t count, size_t size) noexcept
{
    if (!watching || !calledFromModule(__builtin_return_address(0)))
        return __libc_calloc(count, size);
    if (countModuleAllocation())
        return nullptr;
    void *block = __libc_calloc(count, size);
    if (block != nullptr)
        ++moduleCount.liveBlocks;
    return block;
}

void *realloc(void *block, size_t size) noexcept
{
    if (!watching || !calledFromModule(__builtin_return_address(0)))
        return __libc_realloc(block, size);
    if (countModuleAllocation())
        return nullptr;
    void *moved = __libc_realloc(block, size);
    // Moving a live block leaves the count alone. Only a null block starts a new one, and size 0
    // on a live block counts as a free, as the C library treats it.
    if (block == nullptr && moved != nullptr)
        ++moduleCount.liveBlocks;
    else if (block != nullptr && size == 0)
        --moduleCount.liveBlocks;
    return moved;
}

void free(void *block) noexcept
{
    if (watching && block != nullptr && calledFromModule(__builtin_return_address(0)))
        --moduleCount.liveBlocks;
    __libc_free(block);
}

} // extern "C"
#endif
