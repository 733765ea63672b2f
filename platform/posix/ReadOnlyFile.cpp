#include "platform/ReadOnlyFile.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/Paths.h"
#include "platform/SystemCalls.h"

namespace mirrel::platform {
namespace {

// O_NONBLOCK: a FIFO that slips in between listing and opening must not block the job.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// O_NOATIME is refused (EPERM) on a file of another owner, and the files of one tree mostly share
// their owner: after a refusal the next opens go without the flag rather than each being tried
// twice (6 % of the time of a warm tree of files we do not own). Only atime updates differ.
constexpr unsigned kOpensWithoutNoAtimeAfterRefusal = 256;
thread_local unsigned t_opensWithoutNoAtime = 0;

bool FullFormTooLong(const std::string& path) {
    if (IsTooLong(path)) return true;
    // Folding an absolute path only shortens it; a relative one grows by the current directory.
    return !path.starts_with('/') && IsTooLong(LexicalAbsolute(path));
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path, FileException& error) {
    Close();
    if (FullFormTooLong(path)) {
        error = {FileErrorCause::badPath, ENAMETOOLONG, path};
        return false;
    }
    const SystemCalls& calls = ActiveSystemCalls();
    int fd;
    if (t_opensWithoutNoAtime > 0) {
        --t_opensWithoutNoAtime;
        fd = calls.open(path.c_str(), kOpenFlags);
    } else {
        fd = calls.open(path.c_str(), kOpenFlags | O_NOATIME);
        if (fd < 0 && errno == EPERM) {  // not our file
            t_opensWithoutNoAtime = kOpensWithoutNoAtimeAfterRefusal;
            fd = calls.open(path.c_str(), kOpenFlags);
        }
    }
    if (fd < 0) {
        const int osError = errno;
        error = {CauseFromOpenErrno(osError), osError, path};
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

ssize_t ReadOnlyFile::Read(void* buffer, std::size_t size, FileException& error) {
    const SystemCalls& calls = ActiveSystemCalls();
    for (;;) {
        const ssize_t got = calls.read(m_fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        const int osError = errno;
        error = {FileErrorCause::genericException, osError, LexicalAbsolute(m_path)};
        return -1;
    }
}

void ReadOnlyFile::AdviseSequential() {
    if (m_fd >= 0) ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void ReadOnlyFile::Close() {
    if (m_fd >= 0) {
        ActiveSystemCalls().close(m_fd);
        m_fd = -1;
    }
}

}  // namespace mirrel::platform
