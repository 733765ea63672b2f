// Names cross between UTF-16 (Windows) and the engine's 8-bit text without losing anything.

#include <gtest/gtest.h>

#include <string>

#include "platform/WideText.h"

namespace mirrel::platform {
namespace {

WideString Units(std::initializer_list<char16_t> units) {
    WideString wide;
    for (const char16_t unit : units) wide += static_cast<WideChar>(unit);
    return wide;
}

TEST(WideText, ConvertsEachKindOfCharacterBothWays) {
    const struct {
        WideString wide;
        std::string narrow;
    } cases[] = {
        {Units({}), ""},
        {Units({'a', '.', 'c', 'p', 'p'}), "a.cpp"},
        {Units({0x00E9}), "\xC3\xA9"},                          // two bytes
        {Units({0x65E5, 0x672C}), "\xE6\x97\xA5\xE6\x9C\xAC"},  // three bytes each
        {Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},  // a surrogate pair: one four-byte character
        {Units({0xD800}), "\xED\xA0\x80"},              // lone high surrogate
        {Units({'x', 0xDFFF, 'y'}), "x\xED\xBF\xBFy"},  // lone low surrogate
        {Units({0xDC00, 0xD800}), "\xED\xB0\x80\xED\xA0\x80"},  // a pair in the wrong order is two
        {Units({0xFFFF, 0x0000, 0x007F}), std::string("\xEF\xBF\xBF\0\x7F", 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NarrowFromWide(c.wide), c.narrow);
        EXPECT_EQ(WideFromNarrow(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(WideLength(c.narrow), c.wide.size()) << c.narrow;
    }
}

TEST(WideText, EverySequenceOfCodeUnitsSurvivesARoundTrip) {
    // All pairs of interesting units: ASCII, BMP, both surrogate halves, the ends of each range.
    const char16_t units[] = {0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800,
                              0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    for (const char16_t first : units) {
        for (const char16_t second : units) {
            for (const char16_t third : units) {
                const WideString wide = Units({first, second, third});
                ASSERT_EQ(WideFromNarrow(NarrowFromWide(wide)), wide)
                    << std::hex << unsigned{first} << ' ' << unsigned{second} << ' '
                    << unsigned{third};
            }
        }
    }
}

TEST(WideText, BytesThatStartNoSequenceBecomeReplacementCharacters) {
    EXPECT_EQ(WideFromNarrow("a\xFF"
                             "b"),
              Units({'a', 0xFFFD, 'b'}));
    EXPECT_EQ(WideFromNarrow("\xC3"), Units({0xFFFD}));              // cut short
    EXPECT_EQ(WideFromNarrow("\xC0\xAF"), Units({0xFFFD, 0xFFFD}));  // overlong
    // Two three-byte halves join, as the system reads the units they stand for.
    EXPECT_EQ(WideFromNarrow("\xED\xA0\xBD\xED\xB8\x80"), Units({0xD83D, 0xDE00}));
}

}  // namespace
}  // namespace mirrel::platform
