#pragma once
// The tree of one revision as a source of entries, read straight from the object database: no
// checkout, the working tree and the index untouched. Entries come in the tree's own order and
// are named "REV:path/in/repo". A submodule is not entered and a symbolic link is not followed:
// both are passed over as entries of another kind, and told to the skip handler.

#include <memory>
#include <string>

#include "SkippedEntry.h"
#include "engine/walk/EntrySource.h"

namespace mirrel::git {

class GitTreeSource final : public EntrySource {
public:
    // The tree of `revision` at the place of `path` in the repository that holds it. Null with
    // `error` set (one line) when there is no repository, no such revision or no such place.
    static std::unique_ptr<GitTreeSource> Open(const std::string& path, const std::string& revision,
                                               std::string& error);
    ~GitTreeSource() override;

    // The pattern to hand to LineCounter::SetRoot.
    const std::string& RootPattern() const;
    void SetSkipHandler(SkipHandler handler);

    std::unique_ptr<EntryListing> List(const std::string& pattern,
                                       ListingFailure& failure) override;
    std::string PatternFor(const Entry& directory) const override;
    std::optional<FileFailure> Read(const std::string& path, unsigned char* buffer,
                                    std::size_t size, ByteSink& sink) override;
    // After the last '/' below the revision's name, which may hold '/' and ':' itself.
    std::string_view FileName(std::string_view path) const override;

    struct State;

private:
    explicit GitTreeSource(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace mirrel::git
