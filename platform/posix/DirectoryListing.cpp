#include "platform/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "platform/FolderHandles.h"
#include "platform/SystemCalls.h"

namespace mirrel::platform {
namespace {

// The kind of a name whose directory entry did not say (a link, or a file system without d_type).
EntryKind KindByStat(const std::string& path) {
    struct stat status {};
    if (ActiveSystemCalls().stat(path.c_str(), &status) != 0) {
        // A loop of links stands for a directory that cannot be listed; anything else that cannot
        // be resolved is taken as a file, so opening it tells the user why.
        return errno == ELOOP ? EntryKind::Directory : EntryKind::File;
    }
    if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
    if (S_ISREG(status.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

EntryKind KindOf(unsigned char type, const std::string& path) {
#ifdef _DIRENT_HAVE_D_TYPE
    switch (type) {
        case DT_DIR:
            return EntryKind::Directory;
        case DT_REG:
            return EntryKind::File;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            return EntryKind::Other;
        default:
            break;  // DT_LNK, DT_UNKNOWN
    }
#else
    (void)type;
#endif
    return KindByStat(path);
}

// An open directory. With the real system calls it is read with getdents64 into a buffer of its
// own: opendir would also fstat the directory to size its buffer, one call per folder that tells
// us nothing. A test that replaces opendir, readdir or closedir gets them, through a DIR.
struct OpenListing {
    DIR* dir = nullptr;       // the replaced calls' stream, or null
    int fd = -1;              // the real calls' descriptor
    std::size_t filled = 0;   // bytes of `buffer` the last getdents64 gave
    std::size_t at = 0;       // the next record in `buffer`
    unsigned subfolders = 0;  // folders listed that are no links
    bool ended = false;       // listed to its end
    // As large as glibc's own buffer: most folders fit one call, and one more finds the end.
    static constexpr std::size_t kBufferSize = 32 * 1024;
    alignas(alignof(struct dirent64)) char buffer[kBufferSize];
};

// The last listing a thread closed, kept for its next one: a folder's listing is short, and a new
// buffer for each would be taken from the system and cleared again every time.
thread_local std::unique_ptr<OpenListing> t_spareListing;

OpenListing* NewListing() {
    if (OpenListing* spare = t_spareListing.release()) {
        spare->dir = nullptr;
        spare->fd = -1;
        spare->filled = spare->at = 0;
        spare->subfolders = 0;
        spare->ended = false;
        return spare;
    }
    return new (std::nothrow) OpenListing;
}

void DeleteListing(OpenListing* listing) {
    if (!t_spareListing) {
        t_spareListing.reset(listing);
    } else {
        delete listing;
    }
}

bool ListsWithRealCalls() {
    const SystemCalls& calls = ActiveSystemCalls();
    const SystemCalls& real = RealSystemCalls();
    return calls.opendir == real.opendir && calls.readdir == real.readdir &&
           calls.closedir == real.closedir;
}

// The next record of a listing read with getdents64; null at the end or on an error (errno tells
// which: 0 at the end).
const struct dirent64* NextRecord(OpenListing& listing) {
    if (listing.at >= listing.filled) {
        ssize_t got;
        do {
            got = ::getdents64(listing.fd, listing.buffer, OpenListing::kBufferSize);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            if (got == 0) {
                errno = 0;
                listing.ended = true;
            }
            listing.filled = listing.at = 0;
            return nullptr;
        }
        listing.filled = static_cast<std::size_t>(got);
        listing.at = 0;
    }
    const auto* record = reinterpret_cast<const struct dirent64*>(listing.buffer + listing.at);
    listing.at += record->d_reclen;
    return record;
}

bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenDirectory(const std::string& directory, FolderHandles* handles) {
    Close();
    OpenListing* listing = NewListing();
    if (listing == nullptr) {
        m_error = ENOMEM;
        return false;
    }
    if (ListsWithRealCalls()) {
        // The flags opendir uses: O_NONBLOCK so that a FIFO swapped in cannot block the open.
        constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
        listing->fd = handles ? handles->OpenInParent(directory, kFlags) : FolderHandles::kNotHeld;
        if (listing->fd == FolderHandles::kNotHeld) listing->fd = ::open(directory.c_str(), kFlags);
    } else {
        listing->dir = ActiveSystemCalls().opendir(directory.c_str());
    }
    if (listing->fd < 0 && listing->dir == nullptr) {
        m_error = errno;
        DeleteListing(listing);
        return false;
    }
    m_directory = directory;
    m_dir = listing;
    m_handles = handles;
    return true;
}

bool DirectoryListing::OpenEntry(const std::string& path) {
    Close();
    struct stat status {};
    if (ActiveSystemCalls().stat(path.c_str(), &status) != 0 && errno != ELOOP &&
        ::lstat(path.c_str(), &status) != 0) {
        m_error = errno;
        return false;
    }
    m_singlePath = path;
    m_single = true;
    return true;
}

DirectoryListing::Step DirectoryListing::Next(DirectoryEntry& entry) {
    if (m_single) {
        m_single = false;
        const std::size_t slash = m_singlePath.rfind('/');
        entry.name = m_singlePath == "/" ? m_singlePath : m_singlePath.substr(slash + 1);
        entry.kind = KindByStat(m_singlePath);
        entry.path = std::move(m_singlePath);
        m_singlePath.clear();
        return Step::Entry;
    }
    if (m_dir == nullptr) return Step::End;

    auto& listing = *static_cast<OpenListing*>(m_dir);
    for (;;) {
        errno = 0;
        const char* name = nullptr;
        unsigned char type = DT_UNKNOWN;
        if (listing.dir != nullptr) {
            if (const struct dirent* found = ActiveSystemCalls().readdir(listing.dir)) {
                name = found->d_name;
                type = found->d_type;
            }
        } else if (const struct dirent64* found = NextRecord(listing)) {
            name = found->d_name;
            type = found->d_type;
        }
        if (name == nullptr) {
            if (errno == 0) return Step::End;
            m_error = errno;
            return Step::Failed;
        }
        if (IsDots(name)) continue;
        if (listing.dir == nullptr && type == DT_DIR) ++listing.subfolders;
        entry.name = name;
        // Built in place: the entry's strings keep their storage from one entry to the next.
        entry.path = m_directory;
        if (entry.path.back() != '/') entry.path += '/';
        entry.path += entry.name;
        entry.kind = KindOf(type, entry.path);
        return Step::Entry;
    }
}

bool DirectoryListing::OutOfDescriptors() const { return m_error == EMFILE || m_error == ENFILE; }

bool DirectoryListing::OutOfMemory() const { return m_error == ENOMEM; }

void DirectoryListing::Close() {
    if (m_dir != nullptr) {
        auto* listing = static_cast<OpenListing*>(m_dir);
        if (listing->dir != nullptr) ActiveSystemCalls().closedir(listing->dir);
        if (listing->fd >= 0) {
            if (m_handles && listing->ended && listing->subfolders > 0) {
                m_handles->Keep(std::move(m_directory), listing->fd, listing->subfolders);
            } else {
                ::close(listing->fd);
            }
        }
        DeleteListing(listing);
        m_dir = nullptr;
    }
    m_single = false;
    m_singlePath.clear();
    m_handles = nullptr;
    m_error = 0;
}

}  // namespace mirrel::platform
