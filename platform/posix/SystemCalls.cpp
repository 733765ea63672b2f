/*
 * Builds one constant table of the real POSIX calls. ActiveSystemCalls hands out a changeable copy
 * of it, and RealSystemCalls returns the untouched original so the copy can be restored.
 */
#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace mirrel::platform {
namespace {

// ::open takes variable arguments, so this fixed two-argument wrapper gives the table an ordinary
// function pointer.
int RealOpen(const char* path, int flags) { return ::open(path, flags); }
int RealStat(const char* path, struct stat* status) { return ::stat(path, status); }

constexpr SystemCalls kReal{RealOpen, ::read, ::close, RealStat, ::opendir, ::readdir, ::closedir};

}  // namespace

const SystemCalls& RealSystemCalls() { return kReal; }

SystemCalls& ActiveSystemCalls() {
    static SystemCalls active = kReal;
    return active;
}

}  // namespace mirrel::platform
