#include "HistoryCount.h"

#include <git2.h>

#include <new>

#include "GitRepository.h"
#include "HistoryCommits.h"
#include "HistoryTotals.h"
#include "ObjectStore.h"

namespace mirrel::git {

struct HistoryCount::State {
    HistoryRequest request;
    FoundRepository found;
    HistoryLine line;
    std::vector<std::size_t> kept;  // places in line.commits
    std::string note;
};

namespace {

constexpr std::size_t kLibraryCache = 4u << 20;
constexpr std::size_t kPackWindow = 1u << 20;
constexpr std::size_t kPackWindows = 4u << 20;
// Packed blobs are left to libgit2 here: our own pack reader is faster only with room for many
// delta bases (96 MiB), and with 16 MiB it took a history of 2,000 commits 11.5 s and 84 MiB
// against libgit2's 7.4 s and 56 MiB.
constexpr std::size_t kDeltaBases = 0;

std::string Hex(const git_oid& id) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &id);
    return hex;
}

}  // namespace

HistoryCount::HistoryCount(std::unique_ptr<State> state) : m_state(std::move(state)) {}
HistoryCount::~HistoryCount() = default;

std::unique_ptr<HistoryCount> HistoryCount::Open(const HistoryRequest& request,
                                                 std::string& error) {
    auto state = std::make_unique<State>();
    state->request = request;
    InitialiseLibrary();
    // A history reads each commit's trees once and keeps their totals itself: libgit2's own
    // caches and its windows into the packs would otherwise hold hundreds of MiB on a long one.
    // A tree whose totals are kept is never looked up again, so trees are not cached at all.
    git_libgit2_opts(GIT_OPT_SET_CACHE_MAX_SIZE, static_cast<ssize_t>(kLibraryCache));
    git_libgit2_opts(GIT_OPT_SET_CACHE_OBJECT_LIMIT, GIT_OBJECT_TREE, std::size_t{0});
    git_libgit2_opts(GIT_OPT_SET_MWINDOW_SIZE, kPackWindow);
    git_libgit2_opts(GIT_OPT_SET_MWINDOW_MAPPED_LIMIT, kPackWindows);
    SetDeltaBaseCacheBytes(kDeltaBases);
    if (!FindRepository(request.path, state->found, error)) return nullptr;
    git_repository* repository = state->found.repository.get();
    if (git_repository_head_unborn(repository) == 1 && request.range.empty()) {
        error = "the repository has no commits yet: there is no history to count";
        return nullptr;
    }
    if (!ReadHistoryLine(repository, request.range, state->line, error)) return nullptr;
    git_odb* odb = nullptr;
    if (git_repository_odb(&odb, repository) != 0) {
        error = LastError("the objects of the repository cannot be read");
        return nullptr;
    }
    git_odb_free(odb);  // the count holds its own, which it renews (HistoryTotals.h)
    state->kept = SampledCommits(state->line.commits, request.everyN, request.every);
    if (!state->line.shallowEnd.empty()) {
        state->note = "the history is shallow: it begins at commit " + state->line.shallowEnd +
                      ", the earlier commits are not in this clone";
    }
    return std::unique_ptr<HistoryCount>(new HistoryCount(std::move(state)));
}

std::size_t HistoryCount::Commits() const { return m_state->kept.size(); }

std::string HistoryCount::Note() const { return m_state->note; }

bool HistoryCount::Run(const std::function<void(const HistoryPoint&)>& onPoint,
                       const std::atomic<bool>& stop, std::string& error) {
    State& state = *m_state;
    git_repository* repository = state.found.repository.get();
    try {
        HistoryTotals totals(repository, state.request);
        for (const std::size_t at : state.kept) {
            if (stop.load()) {
                error = "stopped";
                return false;
            }
            const git_oid& id = state.line.commits[at].id;
            HistoryPoint point;
            point.commit = Hex(id);
            git_commit* commit = nullptr;
            ResetObjectProblem();
            if (git_commit_lookup(&commit, repository, &id) != 0) {
                error = "commit " + point.commit.substr(0, 12) + " cannot be read: " +
                        ObjectProblemText(LastObjectProblem() == ObjectProblem::None
                                              ? ObjectProblem::Missing
                                              : LastObjectProblem());
                return false;
            }
            if (const char* summary = git_commit_summary(commit)) point.summary = summary;
            const git_signature* author = git_commit_author(commit);
            point.authorTime = author->when.time;
            point.authorOffset = author->when.offset;
            point.commitTime = git_commit_time(commit);
            point.commitOffset = git_commit_time_offset(commit);
            const git_oid tree = *git_commit_tree_id(commit);
            git_commit_free(commit);
            if (!totals.Count(tree, state.found.inside, point, stop)) {
                error = "stopped";
                return false;
            }
            onPoint(point);
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    return true;
}

}  // namespace mirrel::git
