#include "platform/MappedFile.h"

#include "SystemPaths.h"
#include "WindowsHeaders.h"
#include "platform/WideText.h"

namespace mirrel::platform {

MappedFile::~MappedFile() {
    if (m_data != nullptr) UnmapViewOfFile(m_data);
    if (m_mapping != nullptr) CloseHandle(m_mapping);
}

// VirtualUnlock on pages that are not locked takes them out of the working set, which is what is
// wanted here; it then reports ERROR_NOT_LOCKED, which says nothing else.
void MappedFile::Release() const {
    if (m_data != nullptr) VirtualUnlock(const_cast<unsigned char*>(m_data), m_size);
}

bool MappedFile::Open(const std::string& path) {
    const WideString full = win32::FullPath(WideFromNarrow(path));
    // Others may go on reading and deleting (git gc replaces packs while we read).
    HANDLE file = CreateFileW(full.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool mapped = false;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX) {
        m_mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (m_mapping != nullptr) {
            m_data =
                static_cast<const unsigned char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
            if (m_data != nullptr) {
                m_size = static_cast<std::size_t>(size.QuadPart);
                mapped = true;
            }
        }
    }
    CloseHandle(file);  // the mapping keeps the file
    return mapped;
}

}  // namespace mirrel::platform
