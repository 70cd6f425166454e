// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The development host's request framing: the bytes a client sends on one connection go through
// the request reader (the parser with the host's limits) as the connection hands them over, read
// by read. The first byte chooses the size of the reads, and with its top bit set the input's
// last bytes are sent again and again, as a client that never stops would (an endless chunk
// extension, trailer, run of zeros or header). Whatever the bytes, each request is framed whole
// or refused with a status and a message, what the host holds while it waits for more stays
// within its limits, and the outcome is the same however the bytes are cut into reads.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "devhost/app/request_reader.h"
#include "fuzz/fuzz_check.h"

namespace
{

using namespace devhost;

// Past every limit of the head and of the body.
constexpr size_t ENDLESS_STREAM = 2 * (MAX_REQUEST_LINE + MAX_HEADERS_SIZE);
// The input's last bytes, repeated.
constexpr size_t REPEATED_TAIL = 16;

// One request framed (status 0, with its body) or refused (its status and message).
struct Outcome {
    int status = 0;
    std::string text;
    bool operator==(const Outcome &other) const
    {
        return status == other.status && text == other.text;
    }
};

bool isRefusalStatus(int status)
{
    return status == 400 || status == 413 || status == 414 || status == 431 || status == 501;
}

void checkRefusal(const HttpAnswer &refusal)
{
    FUZZ_CHECK(isRefusalStatus(refusal.status));
    FUZZ_CHECK(!refusal.error.empty());
}

// A connection's reading: the stream arrives in reads of piece bytes; a refusal ends it.
std::vector<Outcome> frame(const std::string &stream, size_t piece)
{
    std::vector<Outcome> outcomes;
    std::string in;
    RequestRead read;
    startRequest(&read);
    bool inBody = false;
    for (size_t at = 0; at < stream.size();) {
        in.append(stream, at, piece);
        at += piece;
        for (;;) {
            HttpAnswer refusal;
            ReadState state = ReadState::MORE;
            if (!inBody) {
                state = readHead(&in, &read, &refusal);
                if (state == ReadState::MORE) {
                    FUZZ_CHECK(in.size() <= MAX_PENDING_HEAD_INPUT);
                    break;
                }
                inBody = state == ReadState::DONE;
            }
            if (inBody) {
                state = readBody(&in, &read, &refusal);
                if (state == ReadState::MORE) {
                    FUZZ_CHECK(in.size() <= MAX_PENDING_BODY_INPUT);
                    FUZZ_CHECK(read.parser->get().body().size() <= MAX_BODY_SIZE);
                    break;
                }
            }
            if (state == ReadState::REFUSED) {
                checkRefusal(refusal);
                outcomes.push_back({refusal.status, refusal.error});
                return outcomes;
            }
            const Request &request = read.parser->get();
            FUZZ_CHECK(request.body().size() <= MAX_BODY_SIZE);
            const auto length = read.parser->content_length();
            FUZZ_CHECK(!length || request.body().size() == *length);
            outcomes.push_back({0, request.body()});
            startRequest(&read);
            inBody = false;
        }
    }
    return outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::string stream(reinterpret_cast<const char *>(data) + 1, size - 1);
    if ((data[0] & 0x80) != 0 && !stream.empty()) {
        const std::string tail =
            stream.substr(stream.size() - std::min(stream.size(), REPEATED_TAIL));
        while (stream.size() < ENDLESS_STREAM)
            stream += tail;
    }
    const size_t piece = 1 + (data[0] & 0x7f);
    const std::vector<Outcome> inPieces = frame(stream, piece);
    const std::vector<Outcome> whole = frame(stream, stream.size() + 1);
    // The same requests framed, and the same end; a head that passes two of its limits at once
    // may be refused by either.
    FUZZ_CHECK(inPieces.size() == whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
        FUZZ_CHECK(whole[i].status != 0 ? inPieces[i].status != 0 : inPieces[i] == whole[i]);
    return 0;
}
