#include "platform/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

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

EntryKind KindOf(const struct dirent& entry, const std::string& path) {
#ifdef _DIRENT_HAVE_D_TYPE
    switch (entry.d_type) {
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
    (void)entry;
#endif
    return KindByStat(path);
}

bool IsDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenDirectory(const std::string& directory) {
    Close();
    DIR* dir = ActiveSystemCalls().opendir(directory.c_str());
    if (dir == nullptr) {
        m_error = errno;
        return false;
    }
    m_directory = directory;
    m_dir = dir;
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

    const SystemCalls& calls = ActiveSystemCalls();
    for (;;) {
        errno = 0;
        const struct dirent* found = calls.readdir(static_cast<DIR*>(m_dir));
        if (found == nullptr) {
            if (errno == 0) return Step::End;
            m_error = errno;
            return Step::Failed;
        }
        if (IsDots(found->d_name)) continue;
        entry.name = found->d_name;
        // Built in place: the entry's strings keep their storage from one entry to the next.
        entry.path = m_directory;
        if (entry.path.back() != '/') entry.path += '/';
        entry.path += entry.name;
        entry.kind = KindOf(*found, entry.path);
        return Step::Entry;
    }
}

bool DirectoryListing::OutOfDescriptors() const { return m_error == EMFILE || m_error == ENFILE; }

bool DirectoryListing::OutOfMemory() const { return m_error == ENOMEM; }

void DirectoryListing::Close() {
    if (m_dir != nullptr) {
        ActiveSystemCalls().closedir(static_cast<DIR*>(m_dir));
        m_dir = nullptr;
    }
    m_single = false;
    m_singlePath.clear();
    m_error = 0;
}

}  // namespace mirrel::platform
