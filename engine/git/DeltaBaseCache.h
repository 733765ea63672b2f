#pragma once
// The objects that deltas were applied to, kept by where they start in their pack, so that a base
// many deltas share is inflated once. Bounded by bytes, the least recently used dropped first.
// Shared by the threads that read: the lock is held only around the table, never while an object
// is inflated, and an object handed out stays valid for its holder after it is dropped here.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace mirrel::git {

class PackFile;

struct PackedObject {
    int type = 0;  // the PackType of the object (never a delta)
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};

class DeltaBaseCache {
public:
    explicit DeltaBaseCache(std::size_t capacity) : m_capacity(capacity) {}

    std::shared_ptr<const PackedObject> Find(const PackFile* pack, std::uint64_t offset);
    // Keeps `object` unless it alone would take more than a quarter of the room.
    void Keep(const PackFile* pack, std::uint64_t offset,
              const std::shared_ptr<const PackedObject>& object);

private:
    struct Key {
        const PackFile* pack;
        std::uint64_t offset;
        bool operator==(const Key& other) const {
            return pack == other.pack && offset == other.offset;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.pack) ^ std::hash<std::uint64_t>()(key.offset);
        }
    };
    using Order = std::list<std::pair<Key, std::shared_ptr<const PackedObject>>>;

    std::mutex m_lock;
    const std::size_t m_capacity;
    std::size_t m_used = 0;
    Order m_order;  // the most recently used first
    std::unordered_map<Key, Order::iterator, KeyHash> m_table;
};

}  // namespace mirrel::git
