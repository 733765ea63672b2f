/*
 * Wraps another entry source so that its directory listings leave out what git would not count.
 * Open splits the root pattern to get its path, then finds the repository holding that path, reads
 * its index once and records where the root sits inside the repository. List wraps each inner
 * listing in a FilterListing that asks State::Skip about every entry. Entries with a reason are
 * reported to the skip handler and dropped. PatternFor, Read and Descriptors pass straight to the
 * inner source.
 */
#include "GitFilterSource.h"

#include <git2.h>

#include <utility>

#include "GitRepository.h"
#include "engine/walk/SearchPattern.h"
#include "platform/FileKinds.h"
#include "platform/Paths.h"

namespace mirrel::git {

struct GitFilterSource::State {
    FoundRepository found;
    git_index* index = nullptr;
    Keep keep = Keep::NotIgnored;
    std::string rootPath;    // the walk's root as its entries spell it
    std::string rootInside;  // the same place in the repository: "" or "src/a"
    SkipHandler onSkip;

    ~State() { git_index_free(index); }

    // The entry's path in the repository, from its path in the walk.
    std::string Inside(const std::string& path) const {
        // The +1 drops the separator after the root. For example, rootPath "/w/src" and rootInside
        // "src" turn "/w/src/a\b.cpp" into "a/b.cpp", then "src/a/b.cpp". The root itself gives
        // rest "" and so maps to rootInside.
        std::string rest = path.size() > rootPath.size() ? path.substr(rootPath.size() + 1) : "";
        for (char& c : rest) {
            if (platform::IsPathSeparator(c)) c = '/';  // the walk's separators are the system's
        }
        if (rootInside.empty()) return rest;
        return rest.empty() ? rootInside : rootInside + "/" + rest;
    }

    bool IsSubmodule(const std::string& inside) const {
        const git_index_entry* entry = git_index_get_bypath(index, inside.c_str(), 0);
        // The mask keeps only the type bits of the mode; GIT_FILEMODE_COMMIT marks a gitlink
        // entry.
        return entry != nullptr && (entry->mode & 0170000) == GIT_FILEMODE_COMMIT;
    }
    bool IndexHoldsBelow(const std::string& inside) const {
        std::size_t at = 0;
        // The trailing "/" keeps folder "src/a" from matching an index entry "src/ab". A return of
        // 0 means some entry starts with that prefix.
        return git_index_find_prefix(&at, index, (inside + "/").c_str()) == 0;
    }

    // Why `entry` is passed over; empty when the walk takes it.
    std::string_view Skip(const Entry& entry) const {
        const std::string inside = Inside(entry.path);
        if (entry.kind == EntryKind::Directory) {
            if (entry.name == ".git") return kSkipGitFolder;
            if (platform::KindOfItem(entry.path) == platform::ItemKind::SymbolicLink) {
                return kSkipSymbolicLink;
            }
            // A nested repository counts as a submodule either when the index records it as a
            // gitlink or when the folder has its own .git, whether file or folder.
            if (IsSubmodule(inside) ||
                platform::KindOfItem(entry.path + "/.git") != platform::ItemKind::None) {
                return kSkipSubmodule;
            }
            if (keep == Keep::Tracked) return IndexHoldsBelow(inside) ? "" : kSkipUntracked;
            // Under NotIgnored, a folder that holds tracked files is entered even when an ignore
            // rule matches it. Any other folder falls through to the ignore check.
            if (IndexHoldsBelow(inside)) return {};  // tracked files below an ignored folder
        } else if (entry.kind == EntryKind::File) {
            if (entry.name == ".git") return kSkipGitFolder;  // a worktree's or submodule's link
            if (const git_index_entry* tracked = git_index_get_bypath(index, inside.c_str(), 0)) {
                // What git tracks for a link is the link, not what it points at.
                const bool link = (tracked->mode & 0170000) == GIT_FILEMODE_LINK;
                // Any tracked file is kept, even one matching an ignore rule. Only a tracked link
                // under Tracked is dropped.
                return keep == Keep::Tracked && link ? kSkipSymbolicLink : std::string_view();
            }
            if (keep == Keep::Tracked) return kSkipUntracked;
        } else {
            return {};  // the walk passes over it anyway
        }
        int ignored = 0;
        // If the ignore check itself fails, the entry is kept rather than skipped.
        if (git_ignore_path_is_ignored(&ignored, found.repository.get(), inside.c_str()) != 0) {
            return {};
        }
        return ignored ? kSkipIgnored : std::string_view();
    }
};

namespace {

class FilterListing final : public EntryListing {
public:
    FilterListing(const GitFilterSource::State& state, std::unique_ptr<EntryListing> inner)
        : m_state(state), m_inner(std::move(inner)) {}

    Step Next(Entry& entry, JobFailure& failure) override {
        // The loop runs until an entry passes the filter or the inner listing returns something
        // other than an entry, such as its end or a failure.
        for (;;) {
            const Step step = m_inner->Next(entry, failure);
            if (step != Step::Entry) return step;
            const std::string_view reason = m_state.Skip(entry);
            if (reason.empty()) return step;
            if (m_state.onSkip) m_state.onSkip(entry.path, reason);
        }
    }

private:
    // This is a reference to the State owned by GitFilterSource, so the source must outlive every
    // listing it hands out.
    const GitFilterSource::State& m_state;
    std::unique_ptr<EntryListing> m_inner;
};

}  // namespace

GitFilterSource::GitFilterSource(EntrySource& inner, std::unique_ptr<State> state)
    : m_inner(inner), m_state(std::move(state)) {}
GitFilterSource::~GitFilterSource() = default;

std::unique_ptr<GitFilterSource> GitFilterSource::Open(EntrySource& inner,
                                                       const std::string& rootPattern, Keep keep,
                                                       std::string& error) {
    ListTarget target;
    JobFailure failure;
    // This must succeed first, because every later step uses target.path.
    if (!SplitPattern(rootPattern, target, failure)) {
        error = JobFailureText(failure);
        return nullptr;
    }
    if (!platform::Exists(target.path)) {
        error = "'" + target.path + "' does not exist";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    if (!FindRepository(target.path, state->found, error)) return nullptr;
    if (state->found.workTree.empty()) {
        error = "'" + target.path + "' is in a bare repository, which has no working tree";
        return nullptr;
    }
    // The index is read once here, so changes to it made later in the walk are not seen.
    if (git_repository_index(&state->index, state->found.repository.get()) != 0) {
        error = LastError("the index of the repository cannot be read");
        return nullptr;
    }
    state->keep = keep;
    state->rootPath = target.path;
    // Trailing separators are trimmed so that Inside's +1 skips exactly one character. The size
    // check keeps a bare "/" root intact.
    while (state->rootPath.size() > 1 && platform::IsPathSeparator(state->rootPath.back())) {
        state->rootPath.pop_back();
    }
    state->rootInside = state->found.inside;
    return std::unique_ptr<GitFilterSource>(new GitFilterSource(inner, std::move(state)));
}

void GitFilterSource::SetSkipHandler(SkipHandler handler) { m_state->onSkip = std::move(handler); }

std::unique_ptr<EntryListing> GitFilterSource::List(const std::string& pattern,
                                                    ListingFailure& failure) {
    // A failure of the inner listing reaches the caller unchanged, through `failure`.
    std::unique_ptr<EntryListing> inner = m_inner.List(pattern, failure);
    if (!inner) return nullptr;
    return std::make_unique<FilterListing>(*m_state, std::move(inner));
}

std::string GitFilterSource::PatternFor(const Entry& directory) const {
    return m_inner.PatternFor(directory);
}

std::optional<FileFailure> GitFilterSource::Read(const std::string& path, unsigned char* buffer,
                                                 std::size_t size, ByteSink& sink) {
    return m_inner.Read(path, buffer, size, sink);
}

}  // namespace mirrel::git
