#include "PathElision.h"

#include <cstddef>
#include <vector>

#include "platform/Paths.h"

namespace mirrel::presenter {
namespace {

// The byte offset where each character of `text` starts, and text.size() at the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    starts.push_back(text.size());
    return starts;
}

// The largest n in [0, most] for which made(n) fits, or nothing (-1) when not even made(0) does.
// Relies on fitting being monotonic: fewer characters never take more room.
template <typename Make>
long LargestThatFits(std::size_t most, const FitsTest& fits, Make made) {
    if (!fits(made(0))) return -1;
    std::size_t low = 0, high = most;
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (fits(made(middle))) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return static_cast<long>(low);
}

}  // namespace

std::string ElidePath(std::string_view text, const FitsTest& fits, std::string_view separators) {
    if (fits(text)) return std::string(text);
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t characters = starts.size() - 1;

    const std::size_t slash = text.find_last_of(separators);
    if (slash != std::string_view::npos && slash > 0) {
        // The start of the directory part, then the whole name.
        const std::string tail = std::string(kEllipsis) + std::string(text.substr(slash));
        std::size_t directoryCharacters = 0;
        while (starts[directoryCharacters] < slash) ++directoryCharacters;
        const auto made = [&](std::size_t n) {
            return std::string(text.substr(0, starts[n])) + tail;
        };
        const long kept = LargestThatFits(directoryCharacters, fits, made);
        if (kept >= 0) return made(static_cast<std::size_t>(kept));
    }
    // As many characters of the start as of the end.
    const auto made = [&](std::size_t n) {
        return std::string(text.substr(0, starts[n])) + std::string(kEllipsis) +
               std::string(text.substr(starts[characters - n]));
    };
    const long kept = LargestThatFits(characters / 2, fits, made);
    return kept >= 0 ? made(static_cast<std::size_t>(kept)) : std::string();
}

}  // namespace mirrel::presenter
