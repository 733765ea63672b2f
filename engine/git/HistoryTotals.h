#pragma once
// The totals of a commit's tree for --history, kept by object id so that what two commits share
// is read once: a tree's totals (files, lines, split, and its parts by language) by the tree's id,
// a file's count by its blob's id and what its name tells of its language. The count of a file is
// the one a revision's count gives it (CountFileLines, the walk's admission rule).
//
// Memory: each of the two stores keeps two generations. Whatever a commit uses moves to the young
// one; when the young one is full it becomes the old one and the old one is dropped, so a store
// holds at most twice its cap whatever the history's length, and what recent commits share stays.
//
// libgit2 keeps, for each pack, up to 16 MiB of the bases of delta chains for as long as the pack
// is open, and a packed blob comes whole into memory (with the base it is built on). So that the
// two never add up, the object database is opened afresh before a large blob is read: the pack,
// its bases and its windows are let go first.

#include <git2/oid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HistoryCount.h"
#include "engine/history/HistoryPoint.h"
#include "engine/languages/FileLanguage.h"

struct git_repository;
struct git_odb;

namespace mirrel::git {

class HistoryTotals {
public:
    // How many trees and files each generation holds at most.
    static constexpr std::size_t kTreeCap = std::size_t{1} << 14;
    static constexpr std::size_t kBlobCap = std::size_t{1} << 16;

    // Blobs of this size or more are read with the packs opened afresh.
    static constexpr std::size_t kLargeBlob = std::size_t{1} << 20;

    HistoryTotals(git_repository* repository, const HistoryRequest& request);
    ~HistoryTotals();

    // The totals of the place `inside` ("" for the top) of the tree `root` into `point`, its
    // failure set when a part could not be read. False when `stop` was set on the way.
    bool Count(const git_oid& root, const std::string& inside, HistoryPoint& point,
               const std::atomic<bool>& stop);

    struct Sum {
        std::int64_t files = 0;
        std::int64_t lines = 0;
        LineSplit split;
        void Add(const Sum& other);
    };
    // A language's id, or one of the classes shown apart from kApart on.
    using PartId = std::uint16_t;
    struct Totals {
        Sum total;
        std::vector<std::pair<PartId, Sum>> parts;  // by id
        std::string failure;                        // the first thing that could not be read
        std::size_t failures = 0;
    };

    struct Stores;

private:
    struct Walk;
    std::shared_ptr<const Totals> CountTree(const git_oid& id, bool vendored,
                                            const std::string& path, int depth, Walk& walk);
    void CountFile(const git_oid& id, const std::string& name, const std::string& path,
                   bool vendored, Totals& totals);
    void CountFolders(const git_oid& id, const std::string& folder, int depth, Walk& walk,
                      std::vector<std::pair<std::string, Sum>>& parts, Totals& totals);
    bool Admits(const std::string& name) const;
    // Before the blob `id` is read: when it is large, libgit2's caches are let go (above).
    void MakeRoomFor(const git_oid& id);

    git_repository* m_repository;
    HistoryRequest m_request;
    bool m_languageParts;  // the parts are languages (else folders, or none)
    std::unique_ptr<Stores> m_stores;
};

}  // namespace mirrel::git
