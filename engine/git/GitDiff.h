#pragma once
// The files that differ between two sides, each a revision or the working tree, with their lines
// by the line rule on each side and the lines added and removed by a line diff (as git counts
// them). Renames are found as git diff -M finds them by default (RenamePairs.h), among the
// admitted files only: a file that enters or leaves the admitted ones is added or deleted.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LineSplit.h"

namespace mirrel::git {

struct DiffedFile {
    enum class Status { Added, Deleted, Modified, Renamed };
    Status status = Status::Modified;
    std::string path;                     // in the repository: B's name, A's for a deleted file
    std::string oldPath;                  // A's name of a renamed file
    bool binary = false;                  // git takes it for binary (a NUL early on): no line diff
    std::int64_t linesA = 0, linesB = 0;  // by the line rule; 0 on a side without the file
    std::int64_t added = 0, removed = 0;  // by the line diff; 0 for a binary file
    LineSplit splitA, splitB;             // with DiffRequest::split, each side's lines by kind
    std::string failure;  // why a side could not be read (one line); its figures are then 0
};

std::string_view StatusName(DiffedFile::Status status);

struct DiffRequest {
    std::string a, b;   // a revision, or a directory that stands for its working tree
    std::string where;  // a path in the repository: only what lies below it is compared
    // Whether a file of this name is counted (its project type or extensions).
    std::function<bool(std::string_view name)> admit;
    // Whether a folder of this name is passed over (its name matches an excluded pattern).
    std::function<bool(std::string_view name)> excludedFolder;
    // Each side's lines split into code, comment and blank, read as `projectType` reads them.
    bool split = false;
    int projectType = 0;
};

// Fills in `file`'s lines on each side (and their split when asked for) and the line diff of the
// two sides (either may be empty, for an added or deleted file). A side whose bytes as stored
// differ from the bytes it is compared in (a working-tree file that git converts, CRLF to LF) has
// its lines counted from `storedA` or `storedB`. False with `error` set when they cannot be
// compared.
bool CompareSides(const std::string& a, const std::string& b, const DiffRequest& request,
                  DiffedFile& file, std::string& error, const std::string* storedA = nullptr,
                  const std::string* storedB = nullptr);

// The admitted files that differ, in git's order (by path, B's name for a renamed file). Only the
// objects of admitted files are read; one that cannot be is that file's failure. False with
// `error` set (one line) when a side names nothing, the repository cannot be found or read, or
// `where` is on neither side.
bool DiffSides(const DiffRequest& request, std::vector<DiffedFile>& files, std::string& error);

}  // namespace mirrel::git
