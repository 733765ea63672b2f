#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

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

// Whether the kernel answers an open of a name that is not in its caches (openat2 with
// RESOLVE_CACHED, Linux 5.12) and a read of bytes that are not in the page cache (preadv2 with
// RWF_NOWAIT) at once with EAGAIN instead of waiting. Cleared at the first sign it does not.
std::atomic<bool> g_probesWork{true};

bool ProbesWork() {
    // A test that replaces the open or read call gets no probes, which would go around it.
    const SystemCalls& calls = ActiveSystemCalls();
    return g_probesWork.load(std::memory_order_relaxed) && calls.open == RealSystemCalls().open &&
           calls.read == RealSystemCalls().read;
}

// Whether a probe that failed with `error` found the name or bytes not in memory; a probe the
// kernel does not know turns the probes off.
bool NotInMemory(int error) {
    if (error == ENOSYS || error == EOPNOTSUPP || error == EINVAL)
        g_probesWork.store(false, std::memory_order_relaxed);
    return error == EAGAIN;
}

// Makes `call`, which waits for the disk, between the two calls of `diskWait`; errno as it left it.
template <typename Call>
auto WaitingForDisk(ReadOnlyFile::DiskWait diskWait, void* context, Call call) {
    diskWait(context, true);
    const auto result = call();
    const int callError = errno;
    diskWait(context, false);
    errno = callError;
    return result;
}

// Whether a read from `position` that asked for more than it `got`, and was not to wait, stopped
// at the file's end. Such a read copies the cached pages in order and stops short only at the end
// of the file or before a page it would have to wait for: it stopped at the end when it read
// nothing or stopped inside a page. A file that grows meanwhile counts as it stood when the read
// found its end; one that ends on a page boundary is read once more to be sure.
bool StoppedAtTheEnd(std::uint64_t position, ssize_t got) {
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    return got == 0 || (pageSize > 0 && (position + static_cast<std::uint64_t>(got)) %
                                                static_cast<std::uint64_t>(pageSize) !=
                                            0);
}

// The open as long as it needs nothing from the disk; -1 with EAGAIN where it would.
int OpenIfCached(const std::string& path, int flags) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_CACHED;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

int ReadOnlyFile::OpenCachedOrWaiting(const std::string& path, int flags,
                                      const KeepWaiting& keepWaiting) {
    const SystemCalls& calls = ActiveSystemCalls();
    if (m_diskWait && ProbesWork()) {
        const int fd = OpenIfCached(path, flags);
        if (fd >= 0) return fd;
        if (NotInMemory(errno)) {
            // Not in the caches (or under another program's lease, which waits as well).
            return WaitingForDisk(m_diskWait, m_diskWaitContext, [&] {
                return OpenWaitingForLease(calls, path, flags, keepWaiting);
            });
        }
    }
    return OpenWaitingForLease(calls, path, flags, keepWaiting);
}

ssize_t ReadOnlyFile::ReadCachedOrWaiting(void* buffer, std::size_t size) {
    const SystemCalls& calls = ActiveSystemCalls();
    if (m_atEnd) return 0;
    if (m_diskWait && ProbesWork()) {
        const bool first = std::exchange(m_firstRead, false);
        struct iovec piece {
            buffer, size
        };
        const ssize_t got = ::preadv2(m_fd, &piece, 1, -1, RWF_NOWAIT);
        if (got >= 0 && static_cast<std::size_t>(got) < size && StoppedAtTheEnd(m_position, got)) {
            m_atEnd = true;  // proven without the read that would find nothing more
            return got;
        }
        if (first && got >= 0 && static_cast<std::size_t>(got) < size) {
            // The end of the file, or only the start of it in the cache: the rest of the block is
            // read as usual, so that a file larger than a block still fills its first one.
            const ssize_t more = calls.read(m_fd, static_cast<char*>(buffer) + got,
                                            size - static_cast<std::size_t>(got));
            if (more == 0) m_atEnd = true;              // proven: no read is needed to find the end
            if (more < 0) return got > 0 ? got : more;  // an error shows again at the next read
            return got + more;
        }
        if (got >= 0) return got;
        if (NotInMemory(errno)) {
            return WaitingForDisk(m_diskWait, m_diskWaitContext,
                                  [&] { return calls.read(m_fd, buffer, size); });
        }
    }
    return calls.read(m_fd, buffer, size);
}

bool ReadOnlyFile::Open(const std::string& path, FileFailure& error,
                        const KeepWaiting& keepWaiting) {
    Close();
    if (FullFormTooLong(path)) {
        error = {FileErrorCause::badPath, ENAMETOOLONG, path};
        return false;
    }
    int fd;
    if (t_opensWithoutNoAtime > 0) {
        --t_opensWithoutNoAtime;
        fd = OpenCachedOrWaiting(path, kOpenFlags, keepWaiting);
    } else {
        fd = OpenCachedOrWaiting(path, kOpenFlags | O_NOATIME, keepWaiting);
        if (fd < 0 && errno == EPERM) {  // not our file
            t_opensWithoutNoAtime = kOpensWithoutNoAtimeAfterRefusal;
            fd = OpenCachedOrWaiting(path, kOpenFlags, keepWaiting);
        }
    }
    if (fd < 0) {
        const int osError = errno;
        error = {CauseFromOpenErrno(osError), osError, path};
        return false;
    }
    m_fd = fd;
    m_firstRead = true;
    m_atEnd = false;
    m_position = 0;
    m_path = &path;
    return true;
}

ssize_t ReadOnlyFile::Read(void* buffer, std::size_t size, FileFailure& error) {
    for (;;) {
        const ssize_t got = ReadCachedOrWaiting(buffer, size);
        if (got >= 0) {
            m_position += static_cast<std::uint64_t>(got);
            return got;
        }
        if (errno == EINTR) continue;
        const int osError = errno;
        const std::string path = m_path ? *m_path : std::string();  // none once closed
        error = {FileErrorCause::genericException, osError, LexicalAbsolute(path).value_or(path)};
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
        m_path = nullptr;
    }
}

}  // namespace mirrel::platform
