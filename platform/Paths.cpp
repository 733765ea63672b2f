/*
 * Counts and cuts text by characters as a user sees them, using ReadUtf8 with surrogates refused.
 * Any byte that starts no well-formed sequence counts as one character of its own.
 */
#include "Paths.h"

#include "Utf8.h"

namespace mirrel::platform {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    return ReadUtf8(text, i, false).length;
}

std::string_view CutToDisplayLength(std::string_view text, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < maxChars; ++chars) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // A length of 0 still steps one byte, so malformed bytes are passed one at a time. For
        // example, cutting C3 A9 78 to one character keeps the two bytes C3 A9.
        i += length == 0 ? 1 : length;
    }
    return text.substr(0, i);
}

std::size_t DisplayLength(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const std::size_t length = Utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return chars;
}

}  // namespace mirrel::platform
