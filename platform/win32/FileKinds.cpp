/*
 * Tells whether a path exists on Windows, what kind of item it is, and what final path it resolves
 * to. The kind and existence checks read the file attributes, and any attribute failure counts as
 * no item. ResolvedExistingPath opens the item itself, asks the system for its final name and
 * strips the long-path prefix from the answer.
 */
#include "platform/FileKinds.h"

#include <vector>

#include "platform/WideText.h"
#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {
namespace {

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(WideFromNarrow(path).c_str());
}

}  // namespace

ItemKind KindOfItem(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return ItemKind::None;
    // The reparse test comes first, so a link or junction to a directory is reported as
    // SymbolicLink, not Directory.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ItemKind::SymbolicLink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ItemKind::Directory;
    return ItemKind::File;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::string> ResolvedExistingPath(const std::string& path) {
    // Backup semantics lets a directory be opened too. Access 0 only queries the item, and the
    // full share mode avoids refusal while others hold it open.
    const HANDLE file = CreateFileW(WideFromNarrow(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), buffer.size(), 0);
    // When the buffer is too small, the call returns the size it needs, counting the terminator.
    // One resize and retry is then enough; for example, a 300-character path asks for 301.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, buffer.data(), buffer.size(), 0);
    }
    CloseHandle(file);
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    // The system answers in its long form, "\\?\C:\..." or "\\?\UNC\server\...".
    std::wstring_view resolved(buffer.data(), length);
    if (resolved.starts_with(L"\\\\?\\UNC\\")) {
        resolved.remove_prefix(8);
        return "\\\\" + NarrowFromWide(resolved);
    }
    if (resolved.starts_with(L"\\\\?\\")) resolved.remove_prefix(4);
    return NarrowFromWide(resolved);
}

}  // namespace mirrel::platform
