/*
 * Fills the table with the real Win32 calls. ActiveSystemCalls returns a changeable static copy,
 * and RealSystemCalls returns the original for restoring it.
 */
#include "platform/SystemCalls.h"

namespace mirrel::platform {
namespace {

const SystemCalls kReal{::FindFirstFileExW, ::FindNextFileW,      ::FindClose,
                        ::CreateFileW,      ::ReadFile,           ::CloseHandle,
                        ::GetFileType,      ::GetFileAttributesW, ::GetFullPathNameW};

}  // namespace

const SystemCalls& RealSystemCalls() { return kReal; }

SystemCalls& ActiveSystemCalls() {
    static SystemCalls active = kReal;
    return active;
}

}  // namespace mirrel::platform
