// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The fuzzer's bytes read front to back as the choices of one run. Past the end every read gives
// 0, so a short input is still a whole run: every later choice is its first option.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace fuzz
{

class FuzzInput
{
  public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }

    uint8_t byte() { return done() ? 0 : data_[at_++]; }

    // Four bytes, least significant first whatever the machine's order, so that an input means
    // the same run on every build.
    int32_t int32()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(byte()) << shift;
        return static_cast<int32_t>(value);
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace fuzz
