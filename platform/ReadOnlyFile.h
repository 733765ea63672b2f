#pragma once
// A file opened for reading its bytes from start to end. Other programs are not locked out.

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "FileError.h"

namespace mirrel::platform {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens `path`. On failure fills `error` with the cause and the path exactly as passed.
    // A path of kMaxPathChars characters or more, or whose absolute form has, is a badPath.
    bool Open(const std::string& path, FileException& error);

    // Reads up to `size` bytes, retrying interrupted calls. Returns the number read, 0 at the end
    // of the file, or -1 after a read error, with `error` set to genericException and the file's
    // absolute path.
    ssize_t Read(void* buffer, std::size_t size, FileException& error);

    // Tells the system the file will be read to its end, so that it reads further ahead. A hint:
    // results do not depend on it, and a failure is ignored.
    void AdviseSequential();

    void Close();

private:
    int m_fd = -1;
    std::string m_path;  // as passed to Open
};

}  // namespace mirrel::platform
