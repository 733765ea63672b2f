/*
 * Matches one name against a shell-style pattern by walking both strings with one index each.
 * MatchSet decides a bracket set for the current name character. On a mismatch the last "*" seen
 * takes one more name character and matching resumes after it.
 */
#include "NamePattern.h"

namespace mirrel {
namespace {

// Matches the set that starts after "[" at pattern[p] against `c`. Returns the index after "]",
// or npos when the set is not closed (then "[" is an ordinary character).
std::size_t MatchSet(std::string_view pattern, std::size_t p, unsigned char c, bool& matched) {
    // A leading "!" or "^" turns the set into its complement.
    bool negate = false;
    if (p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^')) {
        negate = true;
        ++p;
    }
    matched = false;
    // `first` makes a "]" right after "[" or "[!" a member rather than the end, so "[]a]" holds
    // "]" and "a".
    for (bool first = true; p < pattern.size(); first = false) {
        if (pattern[p] == ']' && !first) {
            // With negation, a member match becomes a miss and a miss becomes a match.
            matched = matched != negate;
            return p + 1;
        }
        // A backslash makes the next character a plain member. A backslash that is the pattern's
        // last character is a member itself.
        if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
        const auto low = static_cast<unsigned char>(pattern[p]);
        auto high = low;
        // A range needs a character after "-" that is not "]". In "[a-c]" low is 'a' and high is
        // 'c'; in "[a-]" the "-" is a plain member.
        if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            high = static_cast<unsigned char>(pattern[p + 2]);
            p += 2;
        }
        if (c >= low && c <= high) matched = true;
        ++p;
    }
    return std::string_view::npos;
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
    // Iterative matching with one backtrack point for the last "*": linear in practice, never
    // exponential on hostile patterns.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char token = pattern[p];
            if (token == '*') {
                // Remembers where matching resumes after the "*" and where the name stood. The
                // star first tries to match nothing.
                starP = ++p;
                starN = n;
                continue;
            }
            if (token == '?') {
                ++p;
                ++n;
                continue;
            }
            if (token == '[') {
                bool matched = false;
                const std::size_t after =
                    MatchSet(pattern, p + 1, static_cast<unsigned char>(name[n]), matched);
                if (after != std::string_view::npos) {
                    if (matched) {
                        p = after;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else {
                std::size_t literal = p;
                // A trailing backslash is compared as a literal backslash.
                if (token == '\\' && p + 1 < pattern.size()) literal = p + 1;
                if (pattern[literal] == name[n]) {
                    p = literal + 1;
                    ++n;
                    continue;
                }
            }
        }
        // Backtracking example: pattern "*b" and name "ab". The 'b' misses 'a', so n becomes 1 and
        // p returns to 1. Then 'b' matches and the loop ends with the whole pattern read.
        if (starP == std::string_view::npos) return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars match the empty rest, so "a*" matches "a".
    return p == pattern.size();
}

}  // namespace mirrel
