// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include "devhost/app/host_output.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "devhost/common/files.h"

namespace devhost
{

namespace
{

struct Piece {
    int fd;
    std::string text;
};

using Block = std::vector<Piece>;

// Built on first use and never destroyed: at the host's end the writer may still be blocked in
// a write that nobody reads.
struct Writer {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Block> queue;
    size_t queuedBytes = 0;
    bool writing = false;            // a block taken from the queue and not yet written
    unsigned long droppedUnsaid = 0; // lines not yet reported
    bool started = false;
};

Writer &writer()
{
    static Writer *state = new Writer();
    return *state;
}

thread_local Block pending;

// How long the writer lets lines gather once the first has come.
constexpr auto OUTPUT_GATHER = std::chrono::milliseconds(2);

size_t sizeOf(const Block &block)
{
    size_t size = 0;
    for (const Piece &piece : block)
        size += piece.text.size();
    return size;
}

unsigned long linesOf(const Block &block)
{
    unsigned long lines = 0;
    for (const Piece &piece : block)
        lines += static_cast<unsigned long>(std::count(piece.text.begin(), piece.text.end(), '\n'));
    return lines;
}

void writeBlock(const Block &block)
{
    for (const Piece &piece : block)
        writeAll(piece.fd, piece.text.data(), piece.text.size());
}

std::string droppedLine(unsigned long lines)
{
    return "vlancfg-host: " + std::to_string(lines) +
           " lines of output dropped: stdout or stderr was not read in time\n";
}

// Appends block to out, consecutive pieces for one descriptor joined into one.
void appendJoined(Block *out, Block &&block)
{
    for (Piece &piece : block) {
        if (!out->empty() && out->back().fd == piece.fd)
            out->back().text += piece.text;
        else
            out->push_back(std::move(piece));
    }
}

void writeQueued()
{
    Writer &state = writer();
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        state.changed.wait(guard, [&] { return !state.queue.empty() || state.droppedUnsaid > 0; });
        // Woken by the first block, it lets the next ones gather: under load a wake per request
        // would cost more than the requests themselves.
        state.writing = true;
        guard.unlock();
        std::this_thread::sleep_for(OUTPUT_GATHER);
        guard.lock();
        // Everything queued by now, in one write for each run of one descriptor: under load
        // the requests' lines go out in few writes, in their order.
        Block joined;
        if (!state.queue.empty()) {
            while (!state.queue.empty()) {
                appendJoined(&joined, std::move(state.queue.front()));
                state.queue.pop_front();
            }
            state.queuedBytes = 0;
        } else {
            // Drained: the developer learns what the stall cost.
            joined.push_back({STDERR_FILENO, droppedLine(state.droppedUnsaid)});
            state.droppedUnsaid = 0;
        }
        guard.unlock();
        writeBlock(joined);
        guard.lock();
        state.writing = false;
        state.changed.notify_all();
    }
}

// The module prints with stdio on the thread that runs its hook: unbuffered, each write lands in
// that thread's block at once.
ssize_t gatherModuleOutput(void *, const char *data, size_t size)
{
    pending.push_back({STDOUT_FILENO, std::string(data, size)});
    return static_cast<ssize_t>(size);
}

} // namespace

void startOutputWriter()
{
    Writer &state = writer();
    fflush(stdout);
    cookie_io_functions_t functions = {nullptr, gatherModuleOutput, nullptr, nullptr};
    if (FILE *gathered = fopencookie(nullptr, "w", functions)) {
        setvbuf(gathered, nullptr, _IONBF, 0);
        stdout = gathered;
    }
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.started = true;
    }
    std::thread(writeQueued).detach();
}

void addOutput(int fd, const std::string &text)
{
    pending.push_back({fd, text});
}

void flushOutput()
{
    Block block;
    block.swap(pending);
    Block merged;
    appendJoined(&merged, std::move(block));
    if (merged.empty())
        return;
    Writer &state = writer();
    std::unique_lock<std::mutex> guard(state.lock);
    if (!state.started) {
        guard.unlock();
        writeBlock(merged);
        return;
    }
    const size_t size = sizeOf(merged);
    if (state.queuedBytes + size > OUTPUT_QUEUE_BYTES) {
        const unsigned long lines = linesOf(merged);
        state.droppedUnsaid += lines;
        return;
    }
    // A writer at work takes this block with the others when it is done: waking it costs more
    // than the write itself.
    const bool idle = state.queue.empty() && !state.writing;
    state.queuedBytes += size;
    state.queue.push_back(std::move(merged));
    if (idle)
        state.changed.notify_all();
}

void outputLine(const std::string &line)
{
    Block own;
    own.swap(pending);
    addOutput(STDERR_FILENO, line);
    flushOutput();
    pending.swap(own);
}

void drainOutput(std::chrono::steady_clock::time_point deadline)
{
    Writer &state = writer();
    std::unique_lock<std::mutex> guard(state.lock);
    state.changed.wait_until(guard, deadline, [&] {
        return state.queue.empty() && !state.writing && state.droppedUnsaid == 0;
    });
}

} // namespace devhost
