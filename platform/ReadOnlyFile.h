#pragma once
// A file opened for reading its bytes from start to end. On Linux other programs are not locked
// out; on Windows nobody else may open it meanwhile (share mode 0).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "FileError.h"

namespace mirrel::platform {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Asked while an open waits for something another program holds (a lease): false gives up.
    using KeepWaiting = std::function<bool()>;

    // Opens `path`, which must stay as it is until the file is closed (a read error names it). On
    // failure fills `error` with the cause and the path exactly as passed.
    // A path of kMaxPathChars characters or more, or whose absolute form has, is a badPath.
    // While the open waits, `keepWaiting` (when given) is asked every few milliseconds; when it
    // says no, the open fails with the cause of the wait.
    bool Open(const std::string& path, FileFailure& error, const KeepWaiting& keepWaiting = {});
    bool Open(std::string&&, FileFailure&, const KeepWaiting& = {}) = delete;

    // Reads up to `size` bytes, retrying interrupted calls. Returns the number read, 0 at the end
    // of the file, or -1 after a read error, with `error` set to genericException and the file's
    // absolute path.
    ssize_t Read(void* buffer, std::size_t size, FileFailure& error);

    // Told before an open or a read has to wait for the disk (true) and after it (false), so that
    // a thread that counts can let another one run meanwhile. Set before Open. Where the system
    // cannot tell in advance (Windows, older kernels, or system calls replaced by a test), it is
    // never called and every open and read is as without it.
    using DiskWait = void (*)(void* context, bool waiting);
    void TellDiskWaits(DiskWait diskWait, void* context) {
        m_diskWait = diskWait;
        m_diskWaitContext = context;
    }

    // Tells the system the file will be read to its end, so that it reads further ahead. A hint:
    // results do not depend on it, and a failure is ignored.
    void AdviseSequential();

    void Close();

private:
    DiskWait m_diskWait = nullptr;
    void* m_diskWaitContext = nullptr;
#ifdef _WIN32
    void* m_handle = nullptr;  // HANDLE, null while closed
    std::string m_fullPath;    // the file's full form, named in a read error
#else
    int OpenCachedOrWaiting(const std::string& path, int flags, const KeepWaiting& keepWaiting);
    ssize_t ReadCachedOrWaiting(void* buffer, std::size_t size);
    int m_fd = -1;
    bool m_firstRead = true;              // no block read yet
    bool m_atEnd = false;                 // a read found the end of the file
    std::uint64_t m_position = 0;         // bytes read so far
    const std::string* m_path = nullptr;  // as passed to Open: not copied for every file
#endif
};

}  // namespace mirrel::platform
