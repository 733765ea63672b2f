#pragma once
// A file opened for reading its bytes from start to end. On Linux other programs are not locked
// out; on Windows nobody else may open it meanwhile (share mode 0).

#include <sys/types.h>

#include <cstddef>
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

    // Opens `path`. On failure fills `error` with the cause and the path exactly as passed.
    // A path of kMaxPathChars characters or more, or whose absolute form has, is a badPath.
    // While the open waits, `keepWaiting` (when given) is asked every few milliseconds; when it
    // says no, the open fails with the cause of the wait.
    bool Open(const std::string& path, FileFailure& error, const KeepWaiting& keepWaiting = {});

    // Reads up to `size` bytes, retrying interrupted calls. Returns the number read, 0 at the end
    // of the file, or -1 after a read error, with `error` set to genericException and the file's
    // absolute path.
    ssize_t Read(void* buffer, std::size_t size, FileFailure& error);

    // Tells the system the file will be read to its end, so that it reads further ahead. A hint:
    // results do not depend on it, and a failure is ignored.
    void AdviseSequential();

    void Close();

private:
#ifdef _WIN32
    void* m_handle = nullptr;  // HANDLE, null while closed
    std::string m_fullPath;    // the file's full form, named in a read error
#else
    int m_fd = -1;
    std::string m_path;  // as passed to Open
#endif
};

}  // namespace mirrel::platform
