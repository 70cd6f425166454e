// SPDX-FileCopyrightText: the vlancfg authors
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <string>

#include "core/format_text.h"
#include "tests/unit/apply_support.h"

namespace
{

struct NumberCase {
    int value;
    const char *text;
};

const NumberCase NUMBER_CASES[] = {
    {0, "0"},
    {7, "7"},
    {10, "10"},
    {-1, "-1"},
    {65535, "65535"},
    {-65536, "-65536"},
    {INT_MAX, "2147483647"},
    {INT_MIN, "-2147483648"},
};

// Every number as snprintf writes it, in a buffer with room to spare.
TEST(FormatTextTest, WritesDecimalsAsPrintfDoes)
{
    for (const NumberCase &c : NUMBER_CASES) {
        SCOPED_TRACE(c.text);
        char out[32];
        memset(out, 'x', sizeof out);
        // The two extra characters are the brackets around the number.
        EXPECT_EQ(formatText(out, sizeof out, "[%d]", c.value), strlen(c.text) + 2);
        EXPECT_EQ(std::string(out), std::string("[") + c.text + "]");
    }
}

TEST(FormatTextTest, WritesTextsAndPercentSigns)
{
    char out[64];
    // 16 is 8 for vlan_id_, 2 for 17, 1 for the colon, 0 for the empty text, 1 for the space and 4
    // for 100%.
    EXPECT_EQ(formatText(out, sizeof out, "%s%d:%s 100%%", "vlan_id_", 17, ""), 16u);
    EXPECT_STREQ(out, "vlan_id_17: 100%");
}

struct CutCase {
    size_t size;
    const char *out; // what the buffer holds afterwards
};

// "vlan_tag_-12" is 12 characters: cut as snprintf cuts, and always the whole length back.
const CutCase CUT_CASES[] = {
    {13, "vlan_tag_-12"},
    {12, "vlan_tag_-1"},
    {11, "vlan_tag_-"},
    {10, "vlan_tag_"},
    {2, "v"},
    {1, ""},
};

// With size 12, eleven characters and the terminator fill out[0] to out[11], and out[12] must
// still be 'x'. The array has 16 bytes so that this check stays inside it even for size 13.
TEST(FormatTextTest, CutsToTheBufferAndTellsTheWholeLength)
{
    for (const CutCase &c : CUT_CASES) {
        SCOPED_TRACE(c.size);
        char out[16];
        memset(out, 'x', sizeof out);
        EXPECT_EQ(formatText(out, c.size, "%s%d", "vlan_tag_", -12), 12u);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(out[c.size], 'x') << "nothing written past the buffer";
    }
    // Size 0 leaves no room even for the terminator, so the byte must survive while the length 1
    // still comes back.
    char untouched = 'x';
    EXPECT_EQ(formatText(&untouched, 0, "%d", 5), 1u);
    EXPECT_EQ(untouched, 'x');
}

struct EndCase {
    const char *format;
    const char *out;
};

// No conversion but %d, %s and %%: any other, or a % that ends the format, ends the text there,
// with nothing more taken from the arguments.
const EndCase END_CASES[] = {
    {"vid %d%x, then %d", "vid 5"},
    {"vid %d%", "vid 5"},
};

TEST(FormatTextTest, AnUnknownConversionEndsTheText)
{
    for (const EndCase &c : END_CASES) {
        SCOPED_TRACE(c.format);
        char out[32];
        memset(out, 'x', sizeof out);
        EXPECT_EQ(formatText(out, sizeof out, c.format, 5, 6), strlen(c.out));
        EXPECT_STREQ(out, c.out);
    }
}

TEST(FormatTextTest, PrintsOneLineOnStandardOutput)
{
    // The format has no line break; printLine adds it after the trailing space.
    const std::string printed =
        apply::printedBy([] { printLine("entry Id: %d  entry.membermask :%d ", 100, -1); });
    EXPECT_EQ(printed, "entry Id: 100  entry.membermask :-1 \n");
}

} // namespace
