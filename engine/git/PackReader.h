#pragma once
// The blobs of one object folder's packs read here rather than by libgit2, whose packed reads
// share one set of caches and so are taken one at a time: any number of threads read at once,
// sharing one cache of delta bases. A pack this reader does not know (no index, an index of
// version 1, a base found only elsewhere) is left to libgit2; a chain deeper than kDeepestChain
// (git packs at most 4,095 deep) is damaged.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeltaBaseCache.h"
#include "PackFile.h"

namespace mirrel::git {

enum class PackRead { Read, NotHere, Corrupt, OutOfMemory, Unhandled };

class PackReader {
public:
    static constexpr std::size_t kDeepestChain = 10000;
    // As much as git keeps by default: with a third of it the kernel's headers took a quarter
    // more time, their chains' bases inflated again.
    static constexpr std::size_t kCacheBytes = 96u << 20;

    // `folder` is ".../objects/pack"; its packs are loaded on the first read.
    explicit PackReader(std::string folder, std::size_t cacheBytes = kCacheBytes)
        : m_folder(std::move(folder)), m_cache(cacheBytes) {}

    // Feeds the blob `id` (PackIndex::kIdSize bytes): Read, or NotHere when no pack of the folder
    // that this reader knows holds it, or why it cannot be read here. A whole blob is fed in
    // pieces as it inflates; one made from deltas is fed whole.
    PackRead ReadBlob(const unsigned char* id,
                      const std::function<void(const unsigned char*, std::size_t)>& feed);

private:
    void Load();
    PackRead Resolve(const PackFile& pack, std::uint64_t offset,
                     const std::function<void(const unsigned char*, std::size_t)>& feed);

    const std::string m_folder;
    std::once_flag m_loaded;
    std::vector<std::unique_ptr<PackFile>> m_packs;
    DeltaBaseCache m_cache;
};

}  // namespace mirrel::git
