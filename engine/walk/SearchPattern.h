#pragma once
// Search patterns: the roots a count job starts from and what the walk lists for each pattern.
// A pattern is a directory followed by "/*" (all of its entries, also "//*" for "/"), or a bare
// path (the one entry it names). The front ends build their roots here and nowhere else.

#include <string>
#include <string_view>

#include "engine/progress/JobFailure.h"

namespace mirrel {

// The pattern that walks a directory's whole tree: the path and "/*" as plain text.
std::string PatternForDirectory(std::string_view directory);

// The root for a path named on the command line: any directory is walked as a pattern, anything
// else (a file, a name that does not exist) is handed over bare and stands for itself.
std::string RootForNamedPath(const std::string& path);

// What one pattern asks the listing for.
struct ListTarget {
    enum class Kind { AllEntries, OneEntry };
    Kind kind = Kind::AllEntries;
    std::string path;  // absolute and folded: the directory to list, or the one entry
};

// Splits `pattern` into what to list. False, with `failure` filled in, when it cannot be listed:
// empty, 260 characters or more (also once made absolute), or relative to a current directory
// that no longer exists.
bool SplitPattern(std::string_view pattern, ListTarget& target, JobFailure& failure);

}  // namespace mirrel
