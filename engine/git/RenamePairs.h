#pragma once
// Which deleted file became which added one, scored as git diff -M scores it by default: the
// same bytes first, then files of one name in different folders at 75 % similarity, then any two
// at 50 %, the most similar pairs first. Similarity is the share of the larger file's bytes that
// the other holds, counted in git's spans (a line, or 64 bytes at most; a CR before LF left out
// of a text file).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirrel::git {

struct RenameCandidate {
    std::string_view path;   // in the repository, "/" between folders
    std::string_view bytes;  // the whole file
};

// Pairs of (index in `deleted`, index in `added`). Both lists are in path order, as git keeps
// them.
std::vector<std::pair<std::size_t, std::size_t>> PairRenames(
    const std::vector<RenameCandidate>& deleted, const std::vector<RenameCandidate>& added);

}  // namespace mirrel::git
