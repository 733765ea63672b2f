#include "platform/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/Paths.h"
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
        case DT_DIR: return EntryKind::Directory;
        case DT_REG: return EntryKind::File;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK: return EntryKind::Other;
        default: break;  // DT_LNK, DT_UNKNOWN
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

bool DirectoryListing::Open(std::string_view pattern) {
    Close();
    if (pattern.empty() || IsTooLong(pattern)) return false;

    if (pattern.ends_with(kAllEntries)) {
        std::string_view directory = pattern.substr(0, pattern.size() - kAllEntries.size());
        if (directory.empty()) directory = "/";
        m_directory = LexicalAbsolute(directory);
        if (IsTooLong(JoinPath(m_directory, "*"))) return false;
        DIR* dir = ActiveSystemCalls().opendir(m_directory.c_str());
        if (dir == nullptr) return false;
        m_dir = dir;
        return true;
    }

    // A bare path: the one entry it names, if there is one (a dangling link is one).
    std::string path = LexicalAbsolute(pattern);
    if (IsTooLong(path)) return false;
    struct stat status {};
    if (ActiveSystemCalls().stat(path.c_str(), &status) != 0 && errno != ELOOP &&
        ::lstat(path.c_str(), &status) != 0) {
        return false;
    }
    m_singlePath = std::move(path);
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
        if (found == nullptr) return errno == 0 ? Step::End : Step::Failed;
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

void DirectoryListing::Close() {
    if (m_dir != nullptr) {
        ActiveSystemCalls().closedir(static_cast<DIR*>(m_dir));
        m_dir = nullptr;
    }
    m_single = false;
    m_singlePath.clear();
}

}  // namespace mirrel::platform
