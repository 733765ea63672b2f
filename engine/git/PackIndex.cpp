/*
 * Maps a version 2 pack index and answers lookups straight from the mapping. Load checks the
 * signature, version, fan-out and table sizes once and fixes a pointer to each table. Find then
 * binary-searches the sorted ids within the range the fan-out gives, and OffsetAt and CrcAt read
 * the same position from the parallel tables. Every number in the file is big-endian.
 */
#include "PackIndex.h"

#include <cstring>

namespace mirrel::git {
namespace {

std::uint32_t Big32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

bool PackIndex::Load(const std::string& path) {
    if (!m_file.Open(path)) return false;
    const unsigned char* data = m_file.Data();
    const std::size_t size = m_file.Size();
    // The header is the signature and version (8 bytes) followed by 256 four-byte fan-out counts;
    // the trailer holds two ids, the first of them the pack's checksum.
    constexpr std::size_t kHeader = 8 + 256 * 4;
    constexpr std::size_t kTrailer = 2 * kIdSize;
    if (size < kHeader + kTrailer || std::memcmp(data, "\377tOc", 4) != 0 || Big32(data + 4) != 2) {
        return false;
    }
    m_fanOut = data + 8;
    std::uint32_t previous = 0;
    // Count i is the number of ids whose first byte is at most i, so the counts must never fall,
    // and the last one is the object count.
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t bucket = Big32(m_fanOut + 4 * i);
        if (bucket < previous) return false;
        previous = bucket;
    }
    const std::uint64_t count = previous;
    // Each object has an id, a CRC and a 4-byte offset, so 1000 objects take 28,000 bytes.
    const std::uint64_t tables = count * (kIdSize + 4 + 4);
    if (tables > size - kHeader - kTrailer) return false;
    const std::uint64_t rest = size - kHeader - kTrailer - tables;
    // What is left is the table of 8-byte large offsets, so it must divide by 8: 16 bytes left
    // means two large offsets.
    if (rest % 8 != 0) return false;
    m_count = static_cast<std::size_t>(count);
    m_ids = data + kHeader;
    m_crcs = m_ids + m_count * kIdSize;
    m_offsets = m_crcs + m_count * 4;
    m_largeOffsets = m_offsets + m_count * 4;
    m_largeCount = static_cast<std::size_t>(rest / 8);
    return true;
}

const unsigned char* PackIndex::PackChecksum() const {
    return m_file.Data() + m_file.Size() - 2 * kIdSize;
}

bool PackIndex::Find(const unsigned char* id, std::size_t& position) const {
    // Ids starting with byte b lie between the counts of b - 1 and b: for b = 5, from position
    // fanOut[4] up to but not including fanOut[5].
    std::size_t low = id[0] == 0 ? 0 : Big32(m_fanOut + 4 * (id[0] - 1));
    std::size_t high = Big32(m_fanOut + 4 * id[0]);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = std::memcmp(m_ids + middle * kIdSize, id, kIdSize);
        if (order == 0) {
            position = middle;
            return true;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

std::uint64_t PackIndex::OffsetAt(std::size_t position) const {
    const std::uint32_t offset = Big32(m_offsets + 4 * position);
    // With the top bit clear the offset is direct; with it set, the low 31 bits index the table of
    // 8-byte offsets.
    if ((offset & 0x80000000u) == 0) return offset;
    const std::size_t large = offset & 0x7fffffffu;
    if (large >= m_largeCount) return UINT64_MAX;  // damaged: no entry starts there
    const unsigned char* bytes = m_largeOffsets + 8 * large;
    return (std::uint64_t{Big32(bytes)} << 32) | Big32(bytes + 4);
}

std::uint32_t PackIndex::CrcAt(std::size_t position) const { return Big32(m_crcs + 4 * position); }

}  // namespace mirrel::git
