#pragma once
// One directory listing at a time, in the order the file system returns the entries.

#include <string>
#include <string_view>

namespace mirrel::platform {

class FolderHandles;

enum class EntryKind {
    File,  // a regular file, or a name that cannot be resolved (dangling link, unreadable link)
    Directory,  // a directory, also through symbolic links; a link that loops counts as one
    Other,      // FIFO, socket or device node: never a source file, never opened
};

struct DirectoryEntry {
    std::string name;  // the entry's name alone
    std::string path;  // the listed directory, "/", the name
    EntryKind kind = EntryKind::File;
};

// Lists either every entry of a directory ("." and ".." left out, hidden entries included) or the
// one entry a path names. Paths come in absolute and folded; turning a search pattern into one is
// the engine's job (engine/SearchPattern.h).
class DirectoryListing {
public:
    DirectoryListing() = default;
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Every entry of `directory`. False when it cannot be opened; Error() tells why. With
    // `handles`, the folder is opened relative to its parent where that one is held, and held in
    // turn once it has been listed to its end (FolderHandles.h); `handles` outlives the listing.
    bool OpenDirectory(const std::string& directory, FolderHandles* handles = nullptr);

    // The one entry `path` names (a dangling link is one). False when it names nothing.
    bool OpenEntry(const std::string& path);

    enum class Step { Entry, End, Failed };
    // The next entry, End after the last one, Failed when the system stops the listing with an
    // error (Error() tells which).
    Step Next(DirectoryEntry& entry);

    // The system's error code of the last failed OpenDirectory, OpenEntry or Next.
    int Error() const { return m_error; }

    // The last failed OpenDirectory ran out of descriptors (the process's or the system's): it may
    // succeed once other files have been closed.
    bool OutOfDescriptors() const;
    // The last failed OpenDirectory ran out of memory: it may succeed where less is in use.
    bool OutOfMemory() const;

    void Close();
    bool IsOpen() const { return m_dir != nullptr || m_single; }

private:
    void* m_dir = nullptr;     // the open listing, opaque so that <dirent.h> stays in one file
    std::string m_directory;   // the directory being listed
    std::string m_singlePath;  // for OpenEntry: the one entry, until it has been returned
    bool m_single = false;
    FolderHandles* m_handles = nullptr;  // for OpenDirectory's listing
    int m_error = 0;
};

}  // namespace mirrel::platform
