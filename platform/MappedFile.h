#pragma once
// A whole file mapped read-only, for reading its bytes in any order (a git pack) without reading
// them all first. The file must not shrink while it is mapped; git only ever adds packs.

#include <cstddef>
#include <string>

namespace mirrel::platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file at `path`; false when it cannot be opened or mapped, or is empty.
    bool Open(const std::string& path);

    const unsigned char* Data() const { return m_data; }
    // Gives back the pages read so far: they stay in the system's cache and are read again from
    // there when next touched, but no longer count as this process's memory.
    void Release() const;
    std::size_t Size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
#ifdef _WIN32
    void* m_mapping = nullptr;  // HANDLE of the mapping
#endif
};

}  // namespace mirrel::platform
