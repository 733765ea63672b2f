#include "GitTreeSource.h"

#include <git2.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GitRepository.h"
#include "ObjectStore.h"

namespace mirrel::git {

struct GitTreeSource::State {
    struct Node {
        git_oid id;
        bool tree = false;
    };

    FoundRepository found;  // the walk's thread lists trees through this handle
    std::string prefix;     // "REV:", or "REV/" for a revision that names a tree below its top
    std::string rootPattern;
    SkipHandler onSkip;

    // The walk adds names, workers look them up. A damaged tree may hold two entries of one
    // name: each is taken once, in the order listed (a name looked up again gets its last one).
    struct Named {
        Node node;
        bool taken = false;
    };
    std::mutex nodesMutex;
    std::unordered_map<std::string, std::vector<Named>> nodes;

    // Objects of trees are read under one lock: libgit2 shares a pack's caches between all
    // handles of a process, so handles of their own per thread only contend there.
    std::mutex readMutex;
    git_odb* odb = nullptr;

    ~State() { git_odb_free(odb); }

    bool FindNode(const std::string& path, Node& node) {
        std::lock_guard lock(nodesMutex);
        const auto found = nodes.find(path);
        if (found == nodes.end() || found->second.empty()) return false;
        for (Named& named : found->second) {
            if (named.taken) continue;
            named.taken = true;
            node = named.node;
            return true;
        }
        node = found->second.back().node;
        return true;
    }
};

namespace {

using State = GitTreeSource::State;

// The entries of one tree, in its order; a root that names a file lists that file alone.
class TreeListing final : public EntryListing {
public:
    TreeListing(State& state, std::string pattern, git_tree* tree)
        : m_state(state), m_pattern(std::move(pattern)), m_tree(tree) {}

    Step Next(Entry& entry, JobFailure& failure) override {
        (void)failure;
        if (!m_tree) {
            if (m_singleDone) return Step::End;
            m_singleDone = true;
            entry.path = m_pattern;
            const std::size_t slash = m_pattern.find_last_of("/:");
            entry.name = m_pattern.substr(slash + 1);
            entry.kind = EntryKind::File;
            return Step::Entry;
        }
        if (m_index >= git_tree_entrycount(m_tree.get())) return Step::End;
        const git_tree_entry* item = git_tree_entry_byindex(m_tree.get(), m_index++);
        entry.name = git_tree_entry_name(item);
        entry.path = m_pattern;
        if (entry.path != m_state.prefix) entry.path += '/';
        entry.path += entry.name;
        State::Node node{*git_tree_entry_id(item), false};
        switch (git_tree_entry_filemode(item)) {
            case GIT_FILEMODE_TREE:
                entry.kind = EntryKind::Directory;
                node.tree = true;
                break;
            case GIT_FILEMODE_BLOB:
            case GIT_FILEMODE_BLOB_EXECUTABLE:
                entry.kind = EntryKind::File;
                break;
            case GIT_FILEMODE_LINK:
                entry.kind = EntryKind::Other;
                if (m_state.onSkip) m_state.onSkip(entry.path, kSkipSymbolicLink);
                return Step::Entry;
            default:  // a submodule's commit, or a mode this version does not know
                entry.kind = EntryKind::Other;
                if (m_state.onSkip) m_state.onSkip(entry.path, kSkipSubmodule);
                return Step::Entry;
        }
        std::lock_guard lock(m_state.nodesMutex);
        m_state.nodes[entry.path].push_back({node});
        return Step::Entry;
    }

private:
    State& m_state;
    std::string m_pattern;
    TreeHandle m_tree;
    std::size_t m_index = 0;
    bool m_singleDone = false;
};

}  // namespace

GitTreeSource::GitTreeSource(std::unique_ptr<State> state) : m_state(std::move(state)) {}
GitTreeSource::~GitTreeSource() = default;

std::unique_ptr<GitTreeSource> GitTreeSource::Open(const std::string& path,
                                                   const std::string& revision,
                                                   std::string& error) {
    auto state = std::make_unique<State>();
    if (!FindRepository(path, state->found, error)) return nullptr;
    TreeHandle tree = RevisionTree(state->found.repository.get(), revision, error);
    if (!tree) return nullptr;
    // "HEAD:src" names its files "HEAD:src/a.cpp", as git show takes them.
    state->prefix = revision + (revision.find(':') == std::string::npos ? ":" : "/");
    State::Node root{*git_tree_id(tree.get()), true};
    if (!state->found.inside.empty()) {
        git_tree_entry* entry = nullptr;
        ResetObjectProblem();
        if (git_tree_entry_bypath(&entry, tree.get(), state->found.inside.c_str()) != 0) {
            // A folder on the way whose tree cannot be read is not the same as no such path.
            const ObjectProblem problem = LastObjectProblem();
            error =
                problem == ObjectProblem::None || problem == ObjectProblem::Missing
                    ? "'" + state->found.inside + "' is not in revision '" + revision + "'"
                    : "'" + state->found.inside + "' cannot be read in revision '" + revision +
                          "': " +
                          (problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                                 : "a tree on the way is damaged");
            return nullptr;
        }
        const git_filemode_t mode = git_tree_entry_filemode(entry);
        root = {*git_tree_entry_id(entry), mode == GIT_FILEMODE_TREE};
        git_tree_entry_free(entry);
        if (mode == GIT_FILEMODE_LINK || mode == GIT_FILEMODE_COMMIT) {
            error = "'" + state->found.inside + "' is a " +
                    (mode == GIT_FILEMODE_LINK ? "symbolic link" : "submodule") + " in revision '" +
                    revision + "'";
            return nullptr;
        }
    }
    if (git_repository_odb(&state->odb, state->found.repository.get()) != 0) {
        error = LastError("the objects of the repository cannot be read");
        return nullptr;
    }
    state->rootPattern = state->prefix + state->found.inside;
    state->nodes[state->rootPattern].push_back({root});
    return std::unique_ptr<GitTreeSource>(new GitTreeSource(std::move(state)));
}

const std::string& GitTreeSource::RootPattern() const { return m_state->rootPattern; }

void GitTreeSource::SetSkipHandler(SkipHandler handler) { m_state->onSkip = std::move(handler); }

std::unique_ptr<EntryListing> GitTreeSource::List(const std::string& pattern,
                                                  ListingFailure& failure) {
    State::Node node;
    if (!m_state->FindNode(pattern, node)) {
        failure.failure = {JobFailure::Reason::CannotList, pattern, ENOENT};
        return nullptr;
    }
    if (!node.tree) return std::make_unique<TreeListing>(*m_state, pattern, nullptr);
    git_tree* tree = nullptr;
    std::unique_lock lock(m_state->readMutex);  // the workers read blobs meanwhile
    ResetObjectProblem();
    if (git_tree_lookup(&tree, m_state->found.repository.get(), &node.id) != 0) {
        // A tree the object database does not hold (a shallow or damaged clone) or cannot read.
        ObjectProblem problem = LastObjectProblem();
        if (problem == ObjectProblem::None) problem = ObjectProblem::Missing;
        failure.failure = {JobFailure::Reason::CannotList, pattern,
                           problem == ObjectProblem::Missing ? ENOENT : EIO};
        failure.failure.detail =
            problem == ObjectProblem::Missing       ? "its tree is missing from the repository"
            : problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                    : "its tree in the repository is damaged";
        return nullptr;
    }
    return std::make_unique<TreeListing>(*m_state, pattern, tree);
}

std::string GitTreeSource::PatternFor(const Entry& directory) const { return directory.path; }

std::string_view GitTreeSource::FileName(std::string_view path) const {
    const std::size_t from = std::min(m_state->prefix.size(), path.size());
    const std::size_t slash = path.find_last_of('/');
    return path.substr(slash != std::string_view::npos && slash >= from ? slash + 1 : from);
}

std::optional<FileFailure> GitTreeSource::Read(const std::string& path, unsigned char* buffer,
                                               std::size_t size, ByteSink& sink) {
    (void)buffer;
    (void)size;
    State::Node node;
    if (!m_state->FindNode(path, node)) {
        return FileFailure{FileErrorCause::fileNotFound, ENOENT, path};
    }
    // A loose blob streams from its file; a packed one is whole in memory for a moment.
    bool wanted = true;
    ObjectProblem problem = ObjectProblem::None;
    try {
        problem = ReadBlob(
            m_state->odb, node.id,
            [&](const unsigned char* data, std::size_t count) {
                if (wanted) wanted = sink.Feed(data, count);
            },
            m_state->readMutex);
    } catch (const std::bad_alloc&) {
        problem = ObjectProblem::OutOfMemory;
    }
    if (problem == ObjectProblem::None) return std::nullopt;
    FileFailure failure{
        problem == ObjectProblem::Missing ? FileErrorCause::fileNotFound : FileErrorCause::hardIO,
        problem == ObjectProblem::Missing ? ENOENT : EIO, path};
    failure.reason = ObjectProblemText(problem);
    return failure;
}

}  // namespace mirrel::git
