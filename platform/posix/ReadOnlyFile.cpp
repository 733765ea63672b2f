#include "platform/ReadOnlyFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "ErrorCauses.h"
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
    if (path.starts_with('/')) return false;
    const std::optional<std::string> full = LexicalAbsolute(path);
    return full && IsTooLong(*full);
}

// A regular file under another program's write lease refuses a non-blocking open (EWOULDBLOCK)
// where a plain open would wait for the lease to be given up. Opening without O_NONBLOCK could
// hang on a FIFO swapped in meanwhile, so the open is retried, non-blocking, until the lease is
// gone: the refused open has already asked its holder to let go, and the kernel breaks it after
// /proc/sys/fs/lease-break-time (45 s by default) in any case. `keepWaiting` may give up sooner
// (a job that is stopped).
int OpenWaitingForLease(const SystemCalls& calls, const std::string& path, int flags,
                        const ReadOnlyFile::KeepWaiting& keepWaiting) {
    constexpr auto kLongestWait = std::chrono::minutes(5);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int fd = calls.open(path.c_str(), flags);
        if (fd >= 0 || (errno != EWOULDBLOCK && errno != EAGAIN)) return fd;
        if (std::chrono::steady_clock::now() >= giveUp) return fd;
        if (keepWaiting && !keepWaiting()) {
            errno = EWOULDBLOCK;
            return fd;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path, FileFailure& error,
                        const KeepWaiting& keepWaiting) {
    Close();
    if (FullFormTooLong(path)) {
        error = {FileErrorCause::badPath, ENAMETOOLONG, path};
        return false;
    }
    const SystemCalls& calls = ActiveSystemCalls();
    int fd;
    if (t_opensWithoutNoAtime > 0) {
        --t_opensWithoutNoAtime;
        fd = OpenWaitingForLease(calls, path, kOpenFlags, keepWaiting);
    } else {
        fd = OpenWaitingForLease(calls, path, kOpenFlags | O_NOATIME, keepWaiting);
        if (fd < 0 && errno == EPERM) {  // not our file
            t_opensWithoutNoAtime = kOpensWithoutNoAtimeAfterRefusal;
            fd = OpenWaitingForLease(calls, path, kOpenFlags, keepWaiting);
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

ssize_t ReadOnlyFile::Read(void* buffer, std::size_t size, FileFailure& error) {
    const SystemCalls& calls = ActiveSystemCalls();
    for (;;) {
        const ssize_t got = calls.read(m_fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        const int osError = errno;
        error = {FileErrorCause::genericException, osError,
                 LexicalAbsolute(m_path).value_or(m_path)};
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
