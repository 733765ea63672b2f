#pragma once
// One directory listing at a time, in the order the file system returns the entries.

#include <string>
#include <string_view>

namespace mirrel::platform {

enum class EntryKind {
    File,       // a regular file, or a name that cannot be resolved (dangling link, unreadable link)
    Directory,  // a directory, also through symbolic links; a link that loops counts as one
    Other,      // FIFO, socket or device node: never a source file, never opened
};

struct DirectoryEntry {
    std::string name;  // the entry's name alone
    std::string path;  // the listed directory in absolute form, "/", the name
    EntryKind kind = EntryKind::File;
};

// Lists a search pattern: a directory path followed by "/*" lists every entry of that directory
// ("." and ".." left out, hidden entries included); any other path lists the one entry it names.
class DirectoryListing {
public:
    DirectoryListing() = default;
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // False when the pattern is empty, too long, names nothing, or the directory cannot be opened.
    bool Open(std::string_view pattern);

    enum class Step { Entry, End, Failed };
    // The next entry, End after the last one, Failed when the system stops the listing with an error.
    Step Next(DirectoryEntry& entry);

    void Close();

private:
    void* m_dir = nullptr;       // DIR*, kept opaque so that <dirent.h> stays in one file
    std::string m_directory;     // absolute directory part of the pattern
    std::string m_singlePath;    // for a bare path: the one entry, until it has been returned
    bool m_single = false;
};

}  // namespace mirrel::platform
