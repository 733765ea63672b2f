#pragma once
// The Win32 calls the engine makes, gathered in one table so that tests can make them fail or
// misbehave on purpose (short reads, read errors, vanishing files, listings that break off).
// Production code never changes the table; it always points at the real calls.

#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {

struct SystemCalls {
    HANDLE(WINAPI* findFirstFileEx)
    (LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
     LPVOID filter, DWORD flags);
    BOOL(WINAPI* findNextFile)(HANDLE find, LPWIN32_FIND_DATAW data);
    BOOL(WINAPI* findClose)(HANDLE find);
    HANDLE(WINAPI* createFile)
    (LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
     DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* readFile)
    (HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
    BOOL(WINAPI* closeHandle)(HANDLE handle);
    DWORD(WINAPI* getFileType)(HANDLE file);
    DWORD(WINAPI* getFileAttributes)(LPCWSTR path);
    DWORD(WINAPI* getFullPathName)(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart);
};

// The table in force. Tests may assign to its fields; RealSystemCalls() restores it.
SystemCalls& ActiveSystemCalls();
const SystemCalls& RealSystemCalls();

}  // namespace mirrel::platform
