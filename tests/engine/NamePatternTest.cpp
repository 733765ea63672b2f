/*
 * Checks MatchesNamePattern against shell globbing on a single name: '*', '?', bracket sets with
 * ranges and '!', backslash escapes, case-sensitive literals and non-ASCII bytes, plus a timing
 * check.
 */
#include "engine/types/NamePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirrel {
namespace {

TEST(NamePattern, MatchesAsAShellDoesOnOneName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A ']' right after '[' is a member of the set, and an unclosed "[ab" is matched as plain
    // text.
    const std::vector<Case> cases = {
        {".git", ".git", true},          {".git", ".gitx", false},
        {"build*", "build", true},       {"build*", "build-release", true},
        {"build*", "rebuild", false},    {"*_test", "a_test", true},
        {"third_party", "third_party", true}, {"third_party", "Third_party", false},
        {"?", "a", true},                {"?", "", false},
        {"a?c", "abc", true},            {"a?c", "ac", false},
        {"[abc]x", "bx", true},          {"[abc]x", "dx", false},
        {"[a-c]", "b", true},            {"[!a-c]", "b", false},
        {"[!a-c]", "z", true},           {"[]]", "]", true},
        {"[ab", "[ab", true},            {"\\*", "*", true},
        {"\\*", "a", false},             {"*a*b*c*", "xaybzc", true},
        {"*a*b*c*", "xaybz", false},     {"**", "", true},
        {"\xFF*", "\xFFname", true},     {"caf\xC3\xA9", "caf\xC3\xA9", true},
    };
    for (const Case& c : cases) {
        // The streamed pattern and name tell which row failed.
        EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

TEST(NamePattern, HostilePatternsStayFast) {
    // Exponential backtracking would take ages here.
    const std::string name(5000, 'a');
    // The name holds no 'b', so the answer is false. A matcher that retries every split among the
    // stars would take a very long time to reach it.
    EXPECT_FALSE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
}  // namespace mirrel
