#pragma once
#ifdef _WIN32
#include "win32/SystemCalls.h"
#else
// The handful of system calls the engine makes, gathered in one table so that tests can make them
// fail or misbehave on purpose (short reads, EINTR, EIO, vanishing files, readdir errors).
// Production code never changes the table; it always points at the real calls.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace mirrel::platform {

struct SystemCalls {
    int (*open)(const char* path, int flags);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    int (*close)(int fd);
    int (*stat)(const char* path, struct stat* status);
    DIR* (*opendir)(const char* path);
    struct dirent* (*readdir)(DIR* directory);
    int (*closedir)(DIR* directory);
};

// The table in force. Tests may assign to its fields; RealSystemCalls() restores it.
SystemCalls& ActiveSystemCalls();
const SystemCalls& RealSystemCalls();

}  // namespace mirrel::platform

#endif  // _WIN32
