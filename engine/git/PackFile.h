#pragma once
// One pack (objects/pack/pack-*.pack) with its index: its entries found by id or by offset, each
// checked against the CRC its index gives, and inflated within its own bytes. Immutable once
// loaded but for the count of bytes read, so any number of threads read it at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PackIndex.h"
#include "platform/MappedFile.h"

namespace mirrel::git {

enum class PackStatus { Read, Corrupt, OutOfMemory, Unhandled };

// The entry types of a pack.
enum PackType { kCommit = 1, kTree = 2, kBlob = 3, kTag = 4, kOffsetDelta = 6, kIdDelta = 7 };

struct PackEntry {
    int type = 0;
    std::uint64_t offset = 0;               // where the entry starts
    std::uint64_t size = 0;                 // the object's size, or for a delta the delta's
    std::uint64_t dataStart = 0;            // where its zlib stream starts
    std::uint64_t end = 0;                  // where the next entry starts
    std::uint64_t baseOffset = 0;           // kOffsetDelta: where its base starts
    const unsigned char* baseId = nullptr;  // kIdDelta: the id of its base
};

class PackFile {
public:
    // False when either file cannot be read or they do not belong together.
    bool Load(const std::string& indexPath, const std::string& packPath);

    // Where the object `id` starts in this pack, or false.
    bool Find(const unsigned char* id, std::uint64_t& offset) const;

    // The entry that starts at `offset`: Corrupt when none does, or its bytes are not those the
    // index's CRC was made of.
    PackStatus Entry(std::uint64_t offset, PackEntry& entry) const;

    // Inflates the entry's data into `out`, which holds exactly entry.size bytes: Corrupt unless
    // the stream ends there, within the entry.
    PackStatus Inflate(const PackEntry& entry, unsigned char* out) const;

    // The same in pieces, to `feed`.
    PackStatus Stream(const PackEntry& entry,
                      const std::function<void(const unsigned char*, std::size_t)>& feed) const;

private:
    PackStatus Run(const PackEntry& entry, unsigned char* out,
                   const std::function<void(const unsigned char*, std::size_t)>* feed) const;

    // The pack's pages read since they were last given back (MappedFile::Release): a pack read
    // from end to end would otherwise count whole as the process's memory.
    static constexpr std::uint64_t kReleaseEvery = 8u << 20;
    void Touched(std::uint64_t bytes) const;

    PackIndex m_index;
    platform::MappedFile m_pack;
    mutable std::atomic<std::uint64_t> m_touched{0};
    // Every entry's offset and its position in the index, by offset: where an entry ends and
    // which CRC is its.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_byOffset;
};

}  // namespace mirrel::git
