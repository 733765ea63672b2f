/*
 * Turns a --history range into the first-parent chain of commits it covers, and picks which of
 * them a sampling keeps. ReadHistoryLine resolves one or two revisions with ParseRevision. It
 * walks first parents from the tip until it reaches a root commit or a commit listed in the
 * shallow file. For "A..B" it then cuts off, by a binary search, the tail that A's ancestry
 * reaches. The chain is gathered newest first and reversed at the end, so SampledCommits, which
 * compares each commit with the next, sees it oldest first.
 */
#include "HistoryCommits.h"

#include <git2.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "GitRepository.h"
#include "ObjectStore.h"
#include "OidHash.h"
#include "engine/history/HistoryDates.h"
#include "platform/FolderFiles.h"

namespace mirrel::git {
namespace {

// The first 12 of the full id's hex digits, for messages; git_oid_tostr fills the buffer with the
// whole id and its terminator.
std::string ShortId(const git_oid& id) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &id);
    return std::string(hex, 12);
}

using OidSet = std::unordered_set<git_oid, OidHash, OidEqual>;

// The commits a shallow clone ends at, as its shallow file lists them.
OidSet ShallowCommits(git_repository* repository) {
    OidSet ends;
    std::string shallow;
    // A clone that is not shallow has no such file, and an unreadable file yields no ends, so in
    // either case the walk goes on to a root commit.
    if (!platform::ReadWholeFile(std::string(git_repository_commondir(repository)) + "shallow",
                                 shallow)) {
        return ends;
    }
    // One id per line: the first GIT_OID_HEXSZ characters of each line are parsed, a line that
    // does not parse is skipped, and a last fragment shorter than an id is ignored because the
    // loop needs that many characters left.
    for (std::size_t start = 0; start + GIT_OID_HEXSZ <= shallow.size();) {
        git_oid id;
        if (git_oid_fromstrn(&id, shallow.data() + start, GIT_OID_HEXSZ) == 0) ends.insert(id);
        const std::size_t end = shallow.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return ends;
}

// Why `revision` names no commit, as --rev words it.
std::string UnknownRevision(git_repository* repository, const std::string& revision) {
    // Set by the lookup that just failed, since ParseRevision resets it before
    // git_revparse_single; a missing object reads as an unknown name rather than as damage.
    const ObjectProblem problem = LastObjectProblem();
    if (problem != ObjectProblem::None && problem != ObjectProblem::Missing) {
        return "revision '" + revision + "' cannot be read: " +
               (problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                      : "an object of it is damaged");
    }
    // Checked after object problems, so that HEAD in an empty repository gets a plain reason
    // instead of "unknown revision".
    if (git_repository_head_unborn(repository) == 1) {
        return "the repository has no commits yet: there is no history to count";
    }
    return "unknown revision '" + revision + "'";
}

// The commit `object` leads to, taken over; null with `error` set when it leads to none.
git_commit* PeeledCommit(git_object* object, const std::string& revision, std::string& error) {
    git_object* commit = nullptr;
    // The object is freed on both paths, so the caller gives `object` up here; peeling lets a tag
    // that points at a commit stand for that commit.
    const int peeled = git_object_peel(&commit, object, GIT_OBJECT_COMMIT);
    git_object_free(object);
    if (peeled != 0) {
        error = "'" + revision + "' names no commit";
        return nullptr;
    }
    // The caller owns the commit and frees it with git_commit_free.
    return reinterpret_cast<git_commit*>(commit);
}

bool ParseRevision(git_repository* repository, const std::string& revision, git_oid& id,
                   std::string& error) {
    // Text starting with '-' is refused before libgit2 sees it, so nothing shaped like an option
    // is parsed as a revision.
    if (revision.empty() || revision.front() == '-') {
        error = "'" + revision + "' is not a revision";
        return false;
    }
    git_object* object = nullptr;
    // Cleared first so that UnknownRevision reads only the problem this parse raised.
    ResetObjectProblem();
    if (git_revparse_single(&object, repository, revision.c_str()) != 0) {
        error = UnknownRevision(repository, revision);
        return false;
    }
    git_commit* commit = PeeledCommit(object, revision, error);
    if (commit == nullptr) return false;
    // Copied out before the commit is freed, since git_commit_id points into the commit.
    id = *git_commit_id(commit);
    git_commit_free(commit);
    return true;
}

}  // namespace

bool ReadHistoryLine(git_repository* repository, const std::string& range, HistoryLine& line,
                     std::string& error) {
    git_oid tip;
    std::optional<git_oid> hidden;
    const std::size_t dots = range.find("..");
    // The three-dot check must come first: "A...B" also holds "..", and the split below would read
    // it as "A" and ".B".
    if (range.find("...") != std::string::npos) {
        error = "'" + range + "' is not a range of one line of history: give A..B";
        return false;
    }
    if (dots != std::string::npos) {
        // As git reads "A..B": an empty side is HEAD.
        const std::string from = range.substr(0, dots);
        const std::string to = range.substr(dots + 2);
        git_oid fromId;
        if (!ParseRevision(repository, from.empty() ? "HEAD" : from, fromId, error)) return false;
        if (!ParseRevision(repository, to.empty() ? "HEAD" : to, tip, error)) return false;
        // The left side only marks where the line ends; its commits are cut off after the walk.
        hidden = fromId;
    } else if (!ParseRevision(repository, range.empty() ? "HEAD" : range, tip, error)) {
        return false;
    }

    // Read only for a shallow repository; in a whole one the set is empty and the walk stops only
    // at a root commit.
    const OidSet shallow =
        git_repository_is_shallow(repository) == 1 ? ShallowCommits(repository) : OidSet();
    std::vector<HistoryCommit> chain;  // newest first
    git_oid at = tip;
    // Follows first parents only, so commits that a merge brings in through its other parents are
    // never part of the line.
    for (;;) {
        git_commit* commit = nullptr;
        ResetObjectProblem();
        // A lookup that fails with no recorded problem is still reported as a missing object.
        if (git_commit_lookup(&commit, repository, &at) != 0) {
            const ObjectProblem problem = LastObjectProblem();
            error = "the history cannot be read past commit " + ShortId(at) + ": " +
                    (problem == ObjectProblem::None || problem == ObjectProblem::Missing
                         ? "its object is missing from the repository"
                         : ObjectProblemText(problem));
            return false;
        }
        const git_time_t time = git_commit_time(commit);
        const int offset = git_commit_time_offset(commit);
        chain.push_back({at, time, offset});
        const bool last = git_commit_parentcount(commit) == 0;
        // The parent id is copied before the commit is freed; a root commit leaves `at` unchanged
        // and ends the loop below.
        if (!last) at = *git_commit_parent_id(commit, 0);
        git_commit_free(commit);
        // The shallow commit stays as the oldest of the line, and its parent, absent from the
        // clone, is never looked up; the first ten characters of IsoDate give the day.
        if (shallow.contains(chain.back().id)) {
            line.shallowEnd =
                ShortId(chain.back().id) + " of " + IsoDate(time, offset).substr(0, 10);
            break;
        }
        if (last) break;
    }
    if (hidden) {
        // The commits the left side reaches make up the end of the line: the first of them is
        // found by halving, as each one's ancestors are reached as well.
        const auto reached = [&](const git_oid& id) {
            return git_oid_equal(&id, &*hidden) ||
                   git_graph_descendant_of(repository, &*hidden, &id) == 1;
        };
        // The chain is newest first and each entry's first parent follows it, so once one commit
        // is reached from the left side every older one is too. The reached commits therefore form
        // a tail, and low ends at its start. With chain t, c1, c2, c3 and left side c2, reached is
        // false, false, true, true; low becomes 2, and t and c1 remain.
        std::size_t low = 0, high = chain.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (reached(chain[middle].id)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        if (low < chain.size()) line.shallowEnd.clear();  // stopped before the shallow end
        chain.resize(low);
        // A left side that reaches the tip, as in "main..main", leaves nothing.
        if (chain.empty()) {
            error = "the range '" + range + "' holds no commits";
            return false;
        }
    }
    // Reversed to oldest first, the order HistoryLine and SampledCommits expect.
    std::reverse(chain.begin(), chain.end());
    line.commits = std::move(chain);
    return true;
}

std::vector<std::size_t> SampledCommits(const std::vector<HistoryCommit>& commits,
                                        std::size_t everyN, HistoryPeriod every) {
    // The commit offset in minutes turns the time into wall-clock seconds before DayOf takes the
    // day. Commits of one period then share a number, and the next period's number differs.
    const auto period = [every](const HistoryCommit& commit) -> std::int64_t {
        const std::int64_t day = DayOf(commit.commitTime + std::int64_t{commit.commitOffset} * 60);
        switch (every) {
            case HistoryPeriod::Day:
                return day;
            // Floor division of day + 3, so weeks run Monday to Sunday: day 4 (a Monday) gives 7 /
            // 7 = 1, day 3 (a Sunday) gives 0, and day -4 gives (-1 - 6) / 7 = -1, not 0.
            case HistoryPeriod::Week:
                // Monday to Sunday: 1970-01-01 was a Thursday.
                return day + 3 >= 0 ? (day + 3) / 7 : (day + 3 - 6) / 7;
            case HistoryPeriod::Month: {
                const CivilDate date = DateOfDay(day);
                // year * 12 + month gives each month of each year its own number.
                return date.year * 12 + date.month;
            }
            case HistoryPeriod::Year:
                return DateOfDay(day).year;
            // Not reached from the loop below, which calls period only when a period is set.
            case HistoryPeriod::None:
                break;
        }
        return 0;
    };
    std::vector<std::size_t> kept;
    // An N of zero is read as one, which keeps every commit.
    if (everyN == 0) everyN = 1;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        // Because the last place is kept outright, the || below never reads commits[i + 1] past
        // the end. With 6 commits and N = 2, the places kept are 0, 2, 4 and 5.
        bool keep = i == 0 || i + 1 == commits.size();
        if (every != HistoryPeriod::None) {
            // Keeps a commit when the next, newer one falls in another period, so each period is
            // stood for by its last commit.
            keep = keep || period(commits[i]) != period(commits[i + 1]);
        } else {
            keep = keep || i % everyN == 0;
        }
        if (keep) kept.push_back(i);
    }
    return kept;
}

}  // namespace mirrel::git
