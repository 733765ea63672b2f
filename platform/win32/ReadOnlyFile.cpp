#include "platform/ReadOnlyFile.h"

#include <algorithm>

#include "ErrorCauses.h"
#include "SystemPaths.h"
#include "platform/Paths.h"
#include "platform/SystemCalls.h"

namespace mirrel::platform {

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path, FileFailure& error, const KeepWaiting&) {
    Close();
    const WideString wide = WideFromNarrow(path);
    const WideString full = win32::FullPath(wide);
    if (IsTooLong(path) || full.size() >= kMaxPathChars) {
        error = {FileErrorCause::badPath, ERROR_FILENAME_EXCED_RANGE, path};
        return false;
    }
    const SystemCalls& calls = ActiveSystemCalls();
    // Share mode 0: nobody else may open the file while it is counted, and a file that another
    // program has open is refused with a sharing violation.
    const HANDLE file =
        calls.createFile(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD osError = GetLastError();
        error = {CauseFromSystemError(osError), static_cast<int>(osError), path};
        return false;
    }
    // A device name (CON, a pipe, a serial port) is no source file; reading one could wait for
    // input forever.
    if (calls.getFileType(file) != FILE_TYPE_DISK) {
        calls.closeHandle(file);
        error = {FileErrorCause::genericException, ERROR_BAD_FILE_TYPE, path};
        return false;
    }
    m_handle = file;
    m_fullPath = NarrowFromWide(full);
    return true;
}

ssize_t ReadOnlyFile::Read(void* buffer, std::size_t size, FileFailure& error) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!ActiveSystemCalls().readFile(m_handle, buffer, ask, &got, nullptr)) {
        const DWORD osError = GetLastError();
        error = {FileErrorCause::genericException, static_cast<int>(osError), m_fullPath};
        return -1;
    }
    return static_cast<ssize_t>(got);
}

// FILE_FLAG_SEQUENTIAL_SCAN at open already asks for the longer read-ahead.
void ReadOnlyFile::AdviseSequential() {}

void ReadOnlyFile::Close() {
    if (m_handle != nullptr) {
        ActiveSystemCalls().closeHandle(m_handle);
        m_handle = nullptr;
    }
}

}  // namespace mirrel::platform
