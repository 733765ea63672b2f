/*
 * Reads blobs out of the pack folder's packs. The first ReadBlob loads every index and pack pair
 * once and finds the first pack that lists the id. Resolve then walks that entry's delta chain
 * down to a cached or whole base and applies the deltas back up, keeping each rebuilt object in
 * the shared cache under its pack and offset. Only the last delta is applied as it inflates, so
 * the blob asked for is fed without being held whole. ReadOf turns PackStatus results into
 * PackRead ones.
 */
#include "PackReader.h"

#include <cstdint>
#include <new>

#include "DeltaApply.h"
#include "platform/FolderFiles.h"

namespace mirrel::git {
namespace {

// Anything PackFile reports other than Read, OutOfMemory or Unhandled counts as Corrupt.
PackRead ReadOf(PackStatus status) {
    switch (status) {
        case PackStatus::Read:
            return PackRead::Read;
        case PackStatus::OutOfMemory:
            return PackRead::OutOfMemory;
        case PackStatus::Unhandled:
            return PackRead::Unhandled;
        case PackStatus::Corrupt:
            break;
    }
    return PackRead::Corrupt;
}

// Room for `size` bytes, never zeroed first (a damaged size is found by the inflate, not by
// touching every page); null when there is none.
std::shared_ptr<PackedObject> Room(int type, std::uint64_t size) {
    // Kept below SIZE_MAX so that size + 1 cannot wrap when the room is allocated.
    if (size >= SIZE_MAX) return nullptr;
    auto object = std::make_shared<PackedObject>();
    object->type = type;
    object->size = static_cast<std::size_t>(size);
    object->bytes.reset(new (std::nothrow) unsigned char[object->size + 1]);
    if (!object->bytes) return nullptr;
    return object;
}

}  // namespace

void PackReader::Load() {
    std::vector<platform::FolderFile> files;
    std::string error;
    // Takes names ending in ".idx"; the name ".idx" alone is too short to pass.
    const auto isIndex = [](std::string_view name) {
        return name.size() > 4 && name.substr(name.size() - 4) == ".idx";
    };
    if (!platform::ListFolderFiles(
            m_folder, [](std::string_view) { return true; }, isIndex, files, error)) {
        return;  // no pack folder: every read is libgit2's
    }
    for (const platform::FolderFile& file : files) {
        // Only files whose `below` name holds no '/' are taken.
        if (file.below.find('/') != std::string::npos) continue;
        auto pack = std::make_unique<PackFile>();
        // The pack beside each index shares its name, so "pack-x.idx" gives "pack-x.pack". A pair
        // that fails to load is dropped, and its objects then report NotHere.
        const std::string packPath = file.path.substr(0, file.path.size() - 4) + ".pack";
        if (pack->Load(file.path, packPath)) m_packs.push_back(std::move(pack));
    }
}

PackRead PackReader::ReadBlob(const unsigned char* id,
                              const std::function<void(const unsigned char*, std::size_t)>& feed) {
    try {
        // call_once runs Load exactly once even when several threads make their first read
        // together; the other threads wait until it is done.
        std::call_once(m_loaded, [this] { Load(); });
        for (const auto& pack : m_packs) {
            std::uint64_t offset = 0;
            // The first pack whose index lists the id answers, whatever Resolve finds there.
            if (pack->Find(id, offset)) return Resolve(*pack, offset, feed);
        }
        return PackRead::NotHere;
    } catch (const std::bad_alloc&) {
        return PackRead::OutOfMemory;
    }
}

PackRead PackReader::Resolve(const PackFile& pack, std::uint64_t offset,
                             const std::function<void(const unsigned char*, std::size_t)>& feed) {
    // Down the chain to a base that is cached or whole, then the deltas applied back up.
    std::vector<PackEntry> deltas;
    std::shared_ptr<const PackedObject> base;
    // deltas[0] is the entry asked for, and each later entry is the base of the one before it. The
    // descent stops at the first offset found in the cache or at an entry that is not a delta.
    for (std::uint64_t at = offset;;) {
        base = m_cache.Find(&pack, at);
        if (base) break;
        PackEntry entry;
        const PackStatus status = pack.Entry(at, entry);
        if (status != PackStatus::Read) return ReadOf(status);
        if (entry.type == kOffsetDelta || entry.type == kIdDelta) {
            // Deeper than git ever packs: deltas by id that name each other in a ring.
            if (deltas.size() >= kDeepestChain) return PackRead::Corrupt;
            deltas.push_back(entry);
            if (entry.type == kOffsetDelta) {
                at = entry.baseOffset;
            } else if (!pack.Find(entry.baseId, at)) {
                return PackRead::Unhandled;  // a base in another pack: libgit2 finds it
            }
            continue;
        }
        // With no deltas the entry asked for is itself whole: only a blob is served, streamed as
        // it inflates and never cached.
        if (deltas.empty()) {
            if (entry.type != kBlob) return PackRead::Corrupt;
            return ReadOf(pack.Stream(entry, feed));
        }
        auto whole = Room(entry.type, entry.size);
        if (!whole) return PackRead::OutOfMemory;
        const PackStatus inflated = pack.Inflate(entry, whole->bytes.get());
        if (inflated != PackStatus::Read) return ReadOf(inflated);
        // The chain's whole base is cached under its own offset, so a later chain that shares it
        // stops here.
        m_cache.Keep(&pack, at, whole);
        base = std::move(whole);
        break;
    }
    std::unique_ptr<unsigned char[]> delta;
    // Applied from the deepest delta up. For a blob with D2 based on it, D1 on D2 and D0 (the
    // entry asked for) on D1, deltas is [D0, D1, D2]: D2 is applied to the blob, D1 to that
    // result, and D0 is streamed.
    for (std::size_t i = deltas.size(); i-- > 0;) {
        const PackEntry& entry = deltas[i];
        if (i == 0) {
            // The blob itself: applied as its delta inflates, never whole.
            if (base->type != kBlob) return PackRead::Corrupt;
            DeltaStream stream(base->bytes.get(), base->size, feed);
            bool sound = true;
            const PackStatus streamed =
                pack.Stream(entry, [&](const unsigned char* data, std::size_t size) {
                    // Stream cannot be stopped from its feed, so once a piece is rejected the rest
                    // are ignored and the result is Corrupt.
                    if (sound) sound = stream.Take(data, size);
                });
            if (streamed != PackStatus::Read) return ReadOf(streamed);
            return sound && stream.Finish() ? PackRead::Read : PackRead::Corrupt;
        }
        // As in Room, this keeps size + 1 from wrapping; reset frees the previous delta's buffer.
        if (entry.size >= SIZE_MAX) return PackRead::OutOfMemory;
        delta.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(entry.size) + 1]);
        if (!delta) return PackRead::OutOfMemory;
        const PackStatus inflated = pack.Inflate(entry, delta.get());
        if (inflated != PackStatus::Read) return ReadOf(inflated);
        const auto deltaSize = static_cast<std::size_t>(entry.size);
        std::uint64_t resultSize = 0;
        // The result's size is taken from the delta before applying it, so its room can be
        // allocated first; a delta whose size cannot be read counts as Corrupt.
        if (!DeltaResultSize(delta.get(), deltaSize, base->size, resultSize)) {
            return PackRead::Corrupt;
        }
        // An intermediate result keeps the type of the base it was made from.
        auto result = Room(base->type, resultSize);
        if (!result) return PackRead::OutOfMemory;
        if (!ApplyDelta(base->bytes.get(), base->size, delta.get(), deltaSize, result->bytes.get(),
                        result->size)) {
            return PackRead::Corrupt;
        }
        // Kept under the delta entry's own offset, the same key the descent looks up, so a later
        // read through this entry stops here.
        m_cache.Keep(&pack, entry.offset, result);
        base = std::move(result);
    }
    // Reached only when the entry asked for was itself cached, since with any deltas the loop
    // above returns at i == 0. The cached object is then fed whole.
    if (base->type != kBlob) return PackRead::Corrupt;
    if (base->size > 0) feed(base->bytes.get(), base->size);
    return PackRead::Read;
}

}  // namespace mirrel::git
