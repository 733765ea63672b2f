#pragma once
// A pack's index (objects/pack/pack-*.idx, version 2): which objects the pack holds, where each
// starts, and the CRC of its bytes. Anything else (version 1, a damaged table) is not loaded, and
// the pack is left to libgit2.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MappedFile.h"

namespace mirrel::git {

class PackIndex {
public:
    static constexpr std::size_t kIdSize = 20;

    // False when `path` cannot be mapped or is not an index this reader knows.
    bool Load(const std::string& path);

    std::size_t Count() const { return m_count; }
    // The checksum of the pack this index describes, as the pack's own last bytes give it.
    const unsigned char* PackChecksum() const;

    // The position of `id` (kIdSize bytes) in the index, or false.
    bool Find(const unsigned char* id, std::size_t& position) const;
    std::uint64_t OffsetAt(std::size_t position) const;
    std::uint32_t CrcAt(std::size_t position) const;

private:
    platform::MappedFile m_file;
    std::size_t m_count = 0;
    const unsigned char* m_fanOut = nullptr;
    const unsigned char* m_ids = nullptr;
    const unsigned char* m_crcs = nullptr;
    const unsigned char* m_offsets = nullptr;
    const unsigned char* m_largeOffsets = nullptr;
    std::size_t m_largeCount = 0;
};

}  // namespace mirrel::git
