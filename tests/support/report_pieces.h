// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
// The 802.1Q report's pieces (expected_report.h) as strings, for the GoogleTest tests.
#pragma once

#include <string>

#include "tests/support/expected_report.h"

namespace report
{

inline std::string header(int enabled, int opMode, int wanPortId)
{
    ExpectedReport piece{};
    reportHeader(&piece, enabled, opMode, wanPortId);
    return std::string(piece.text, piece.length);
}

inline std::string member(int slot, int vid, const std::string &forward, int tag)
{
    ExpectedReport piece{};
    reportMember(&piece, slot, static_cast<unsigned>(vid), forward.c_str(), tag);
    return std::string(piece.text, piece.length);
}

// The disabled pieces of slots from to to.
inline std::string disabled(int from, int to)
{
    ExpectedReport pieces{};
    reportDisabled(&pieces, from, to);
    return std::string(pieces.text, pieces.length);
}

} // namespace report
