// Any bytes into a JSON string: valid, terminal-safe, and the exact bytes kept in base64.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/JsonText.h"

namespace mirrel::report {
namespace {

TEST(JsonText, StringsAreValidJsonWithControlsEscapedAndBadBytesReplaced) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain/a.cpp", "\"plain/a.cpp\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
        {std::string("nul\0esc\x1b", 8), "\"nul\\u0000esc\\u001b\""},
        {"del\x7f", "\"del\\u007f\""},
        {"c1\xc2\x9b", "\"c1\\u009b\""},  // U+009B, the 8-bit CSI
        // The bidirectional controls, which would reorder a name on a terminal.
        {"rtl\xe2\x80\xaegnp.cpp", "\"rtl\\u202egnp.cpp\""},
        {"\xd8\x9c\xe2\x80\x8e\xe2\x81\xa9", "\"\\u061c\\u200e\\u2069\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"latin1 \xe9t\xe9", "\"latin1 " + replacement + "t" + replacement + "\""},
        {"overlong \xc0\xaf", "\"overlong " + replacement + replacement + "\""},
        {"surrogate \xed\xa0\x80", "\"surrogate " + replacement + replacement + replacement + "\""},
        {"too high \xf4\x90\x80\x80",
         "\"too high " + replacement + replacement + replacement + replacement + "\""},
        {"cut \xe2\x82", "\"cut " + replacement + replacement + "\""},
        {"stray \x9b", "\"stray " + replacement + "\""},
    };
    for (const auto& [bytes, json] : cases) {
        std::string out;
        AppendJsonString(out, bytes);
        EXPECT_EQ(out, json) << ::testing::PrintToString(bytes);
        // IsUtf8 must be true exactly when the JSON text needed no replacement, so an escaped C1
        // or bidirectional control still counts as valid.
        EXPECT_EQ(IsUtf8(bytes), json.find(replacement) == std::string::npos)
            << ::testing::PrintToString(bytes);
    }
}

// Each 3 bytes give 4 characters. One leftover byte gives two '=' ("f" is "Zg=="), and two
// leftover bytes give one ("fo" is "Zm8=").
TEST(JsonText, Base64IsTheStandardAlphabetWithPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
        {std::string("\0\x10\x83", 3), "ABCD"},
    };
    for (const auto& [bytes, encoded] : cases) EXPECT_EQ(Base64(bytes), encoded);
}

}  // namespace
}  // namespace mirrel::report
