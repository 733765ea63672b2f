#pragma once
// The file system as git sees it: a directory walk that passes over what git ignores there
// (--gitignore: .gitignore at every level, .git/info/exclude, core.excludesFile; a tracked file is
// counted all the same, as git keeps it) or everything the index does not hold (--tracked). The
// .git folder, nested repositories and symbolic links to directories are never entered; with
// --tracked a tracked link to a file is passed over too (git tracks the link, as --rev reads
// it), with --gitignore it is read as the plain walk reads it. Each entry passed over is told to
// the skip handler. Reading is the file system's.

#include <memory>
#include <string>

#include "SkippedEntry.h"
#include "engine/walk/EntrySource.h"

namespace mirrel::git {

class GitFilterSource final : public EntrySource {
public:
    enum class Keep { NotIgnored, Tracked };

    // Wraps `inner` for the walk of `rootPattern` (a search pattern below a work tree). Null with
    // `error` set when the root is in no repository's work tree.
    static std::unique_ptr<GitFilterSource> Open(EntrySource& inner, const std::string& rootPattern,
                                                 Keep keep, std::string& error);
    ~GitFilterSource() override;

    void SetSkipHandler(SkipHandler handler);

    std::unique_ptr<EntryListing> List(const std::string& pattern,
                                       ListingFailure& failure) override;
    std::string PatternFor(const Entry& directory) const override;
    std::optional<FileFailure> Read(const std::string& path, unsigned char* buffer,
                                    std::size_t size, ByteSink& sink) override;
    DescriptorReserve* Descriptors() override { return m_inner.Descriptors(); }

    struct State;

private:
    GitFilterSource(EntrySource& inner, std::unique_ptr<State> state);
    EntrySource& m_inner;
    std::unique_ptr<State> m_state;
};

}  // namespace mirrel::git
