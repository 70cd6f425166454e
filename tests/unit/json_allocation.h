// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// Fails each cJSON allocation of a getter in turn: every failure must leave no reply, result -1
// and nothing allocated behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tests/doubles/heap_double.h"
#include "tests/doubles/host_double.h"
#include "tests/doubles/trace.h"

// Runs handler after setup once per allocation, making that allocation fail, until a run needs
// no more; afterCall checks what else must hold after a failed run. Returns the number of the
// first allocation the complete run did not reach.
inline int failEveryJsonAllocation(
    HookHandler handler, const std::function<void()> &setup, int limit,
    const std::function<void()> &afterCall = [] {})
{
    int failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " fails");
        doubles::resetAll();
        setup();
        doubles::failJsonAllocation(failAt);
        const int result = doubles::serveRequest(handler);
        const doubles::HeapCount heap = doubles::jsonHeap();
        if (!heap.failed) {
            // Every allocation the handler makes has been failed once.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(doubles::host().getReplies.size(), 1u);
            return failAt;
        }
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(doubles::host().getReplies.empty());
        EXPECT_EQ(heap.liveBlocks, 0);
        afterCall();
        if (failAt >= limit) {
            ADD_FAILURE() << "the handler never completes";
            return failAt;
        }
    }
}
