/*
 * Keeps recently inflated objects in a list, newest first, with a hash table from pack and offset
 * to each list entry. Find moves a hit to the front. Keep adds new objects at the front and drops
 * from the back until the byte total fits the capacity again.
 */
#include "DeltaBaseCache.h"

#include <new>

namespace mirrel::git {

std::shared_ptr<const PackedObject> DeltaBaseCache::Find(const PackFile* pack,
                                                         std::uint64_t offset) {
    std::lock_guard lock(m_lock);
    const auto found = m_table.find(Key{pack, offset});
    if (found == m_table.end()) return nullptr;
    m_order.splice(m_order.begin(), m_order, found->second);
    return found->second->second;
}

void DeltaBaseCache::Keep(const PackFile* pack, std::uint64_t offset,
                          const std::shared_ptr<const PackedObject>& object) {
    // Checked before locking. With a capacity of 64 MiB, an object over 16 MiB is never kept, so
    // no single object can push out most of the cache.
    if (object->size > m_capacity / 4) return;
    std::lock_guard lock(m_lock);
    const Key key{pack, offset};
    if (m_table.count(key) != 0) return;  // another thread made it meanwhile
    try {
        m_order.emplace_front(key, object);
        m_table.emplace(key, m_order.begin());
    } catch (const std::bad_alloc&) {
        // The list entry is added before the table entry. If the table's emplace throws, the entry
        // just put at the front is removed so the list and the table stay paired.
        if (!m_order.empty() && m_order.front().first == key) m_order.pop_front();
        return;  // a cache that keeps less is still right
    }
    m_used += object->size;
    // The object just kept is at most a quarter of the capacity, so eviction stops before it
    // reaches the front.
    while (m_used > m_capacity && !m_order.empty()) {
        const auto& last = m_order.back();
        m_used -= last.second->size;
        m_table.erase(last.first);
        m_order.pop_back();
    }
}

}  // namespace mirrel::git
