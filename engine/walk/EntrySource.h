#pragma once
// Where the walk takes its entries from. The walk's rule (patterns, the pending list taken from the
// back, which entries are directories and which files are admitted) is written once, in
// LineCounter; a source lists what one pattern names and reads an entry's bytes. The file system is
// one source (FileSystemSource.h); nothing in the walk or the workers assumes that an entry is a
// file that the system can open.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/progress/FileFailure.h"
#include "engine/progress/JobFailure.h"
#include "platform/DirectoryListing.h"
#include "platform/Paths.h"

namespace mirrel {

using platform::EntryKind;
using Entry = platform::DirectoryEntry;

class DescriptorReserve;

// The entries of one pattern, in the source's own order.
class EntryListing {
public:
    virtual ~EntryListing() = default;
    enum class Step { Entry, End, Failed };
    // The next entry, End after the last one, Failed (with `failure` set) when the listing broke
    // off and entries were lost.
    virtual Step Next(Entry& entry, JobFailure& failure) = 0;
};

// Why a pattern could not be listed.
struct ListingFailure {
    JobFailure failure;
    // The source ran out of open handles: the listing may succeed once other readers have let go.
    bool tooManyOpen = false;
    // The source ran out of memory: the listing may succeed where less is in use.
    bool outOfMemory = false;
};

// What one entry's bytes are given to, block by block.
class ByteSink {
public:
    // The next bytes; false when the rest is not wanted (the count is settled, or abandoned).
    virtual bool Feed(const unsigned char* data, std::size_t size) = 0;
    // Asked while the source waits before it can read (another program's lease, say): false gives
    // up the read at once.
    virtual bool StillWanted() = 0;
    // Whether the sink wants to hear of waits for the disk, and the source is about to wait for
    // the disk (true: the bytes or the name are not in memory) or done waiting (false). Sources
    // that cannot tell never call it.
    virtual bool HearsDiskWaits() const { return false; }
    virtual void WaitsForDisk(bool /*waiting*/) {}

protected:
    ~ByteSink() = default;
};

class EntrySource {
public:
    virtual ~EntrySource() = default;

    // Starts listing `pattern`: every entry of a directory, or the one entry a bare path names.
    // Null, with `failure` set, when it cannot be listed.
    virtual std::unique_ptr<EntryListing> List(const std::string& pattern,
                                               ListingFailure& failure) = 0;

    // The pattern that lists every entry of a directory entry.
    virtual std::string PatternFor(const Entry& directory) const = 0;
    // The same into `pattern`, in its storage where the source can.
    virtual void PatternInto(const Entry& directory, std::string& pattern) const {
        pattern = PatternFor(directory);
    }

    // Reads the bytes of the file entry `path` from its start into `sink`, through `buffer` (of
    // `size` bytes), until the end or until the sink has had enough. The failure when it could not
    // be opened or read to its end; nothing when the sink gave up. Called on several threads at
    // once.
    virtual std::optional<FileFailure> Read(const std::string& path, unsigned char* buffer,
                                            std::size_t size, ByteSink& sink) = 0;
    // The name of the file entry `path`, which tells its language: what follows its folder.
    virtual std::string_view FileName(std::string_view path) const {
        const std::size_t separator = platform::LastPathSeparator(path);
        return separator == std::string_view::npos ? path : path.substr(separator + 1);
    }

    // Whether List, and the listings it gives, may be used on several threads at once, so that
    // directories can be listed ahead of the walk (where descriptors cannot run short).
    virtual bool ListsOnAnyThread() const { return false; }

    // The descriptor reserve that the source's listings and files draw on, for the walk to keep a
    // closed listing's place while files read ahead of it are still to be opened, so that reading
    // ahead never succeeds where reading one file at a time would fail (DescriptorReserve.h). Null
    // for a source that holds no descriptors (a revision's tree, say).
    virtual DescriptorReserve* Descriptors() { return nullptr; }
};

}  // namespace mirrel
