#pragma once
// The commits of a history as --history reads them: the first-parent line of a revision, back to
// its first commit, to where a shallow clone ends, or to the first commit that the left side of
// "A..B" reaches; and which of them a sampling keeps.

#include <git2/oid.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HistoryCount.h"

struct git_repository;

namespace mirrel::git {

struct HistoryCommit {
    git_oid id;
    std::int64_t commitTime = 0;
    int commitOffset = 0;  // minutes east
};

struct HistoryLine {
    std::vector<HistoryCommit> commits;  // oldest first
    // Set when the line stops at a shallow clone's end: the first commit's short id and date.
    std::string shallowEnd;
};

// The line of `range` ("" for HEAD, "A..B", or one revision). False with `error` set (one line)
// when the range names nothing, holds no commit, or a commit on the way cannot be read.
bool ReadHistoryLine(git_repository* repository, const std::string& range, HistoryLine& line,
                     std::string& error);

// The places of the kept commits of `commits`, in order. Every Nth counts from the first (N = 1
// keeps them all); a period keeps a commit when the next one falls in another period of the
// commit date, in the zone each date was written in, as the last of its own; weeks begin on
// Monday. The first and the last are always kept.
std::vector<std::size_t> SampledCommits(const std::vector<HistoryCommit>& commits,
                                        std::size_t everyN, HistoryPeriod every);

}  // namespace mirrel::git
