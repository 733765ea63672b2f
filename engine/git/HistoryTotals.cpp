/*
 * Counts the lines of one commit's tree for a history, remembering what it counted so that later
 * commits read only what changed. Count finds where to start (the whole tree, a folder in it or a
 * single file). It hands that place to CountTree, which sums by language and by the apart classes,
 * or to CountFolders, which sums by folders at a depth. Both walk tree entries and call CountFile
 * for each blob. Totals of a tree (with its vendored flag) and counts of a blob (with its name
 * clue) are kept in two generational stores; a blob not kept is read through BlobSource, after
 * MakeRoomFor may renew the object database.
 */
#include "HistoryTotals.h"

#include <git2.h>

#include <algorithm>
#include <cerrno>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <new>

#include "GitRepository.h"
#include "ObjectStore.h"
#include "OidHash.h"
#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageSelection.h"
#include "engine/languages/LanguageTable.h"
#include "engine/lines/CountFileLines.h"
#include "engine/types/ProjectTypes.h"

namespace mirrel::git {
namespace {

using Totals = HistoryTotals::Totals;
using Sum = HistoryTotals::Sum;
using PartId = HistoryTotals::PartId;

// The classes of files shown apart from the languages, as a count by language shows them.
enum Apart : PartId { kNotText, kGenerated, kVendored, kNoLanguage, kApartCount };
// Part ids from here up stand for the classes above, with id - kApart indexing kApartNames; ids
// below it go to LanguageAt.
constexpr PartId kApart = 0xFFF0;
constexpr std::string_view kApartNames[kApartCount] = {"(not text)", "(generated)", "(vendored)",
                                                       "(no language)"};

// Folders nested deeper than this fail the commit's count instead of the stack.
constexpr int kMaxDepth = 2048;

// A tree's parts depend on whether it lies under a vendored folder, so the same tree id is kept
// once for each flag.
struct TreeKey {
    git_oid id;
    bool vendored;
    bool operator==(const TreeKey& other) const {
        return vendored == other.vendored && git_oid_equal(&id, &other.id);
    }
};
struct TreeKeyHash {
    // The two keys of one tree differ only in the low bit of the hash.
    std::size_t operator()(const TreeKey& key) const { return OidHash()(key.id) ^ key.vendored; }
};

// A blob under a name: what the name tells of the language decides how its lines are split.
struct BlobKey {
    git_oid id;
    // Packed by ClueKey; with a project type every name has the default clue, so blobs then differ
    // by id alone.
    std::uint32_t clue;
    bool operator==(const BlobKey& other) const {
        return clue == other.clue && git_oid_equal(&id, &other.id);
    }
};
struct BlobKeyHash {
    std::size_t operator()(const BlobKey& key) const { return OidHash()(key.id) ^ key.clue; }
};

// What counting one blob gave, copied into each commit that holds the blob.
struct BlobCount {
    std::int64_t lines = 0;
    LineSplit split;
    FileLanguage language;
};

// The young and the old generation of a store (HistoryTotals.h).
template <typename Key, typename Value, typename Hash>
class Generations {
public:
    // The cap bounds the young generation, so the store holds at most twice that many entries.
    explicit Generations(std::size_t cap) : m_cap(cap) {}

    // A hit in the old generation moves to the young one, so an entry found in each commit
    // survives every turn. The pointer must be read at once, since a later Find or Put can drop
    // its node.
    const Value* Find(const Key& key) {
        if (const auto young = m_young.find(key); young != m_young.end()) return &young->second;
        const auto old = m_old.find(key);
        if (old == m_old.end()) return nullptr;
        auto node = m_old.extract(old);
        // Called after the extract, so a turn that drops the old generation cannot take this node
        // with it.
        MakeRoom();
        return &m_young.insert(std::move(node)).position->second;
    }
    void Put(const Key& key, Value value) {
        MakeRoom();
        m_young.insert_or_assign(key, std::move(value));
    }

private:
    // A full young generation becomes the old one, and the previous old one is dropped whole. With
    // a cap of 2, after A and B are put, putting C leaves old {A, B} and young {C}; the next turn
    // drops whichever of A and B was not found in between.
    void MakeRoom() {
        if (m_young.size() < m_cap) return;
        m_old = std::move(m_young);
        m_young = {};
    }

    std::size_t m_cap;
    std::unordered_map<Key, Value, Hash> m_young, m_old;
};

// One blob read as a file of the tree, through the checked object database.
class BlobSource final : public EntrySource {
public:
    // Set by CountFile before each read; Stores frees whichever database is current.
    git_odb* odb = nullptr;
    git_oid id{};

    // A blob is read on its own and never listed, so any listing fails as not found.
    std::unique_ptr<EntryListing> List(const std::string& pattern,
                                       ListingFailure& failure) override {
        failure.failure = {JobFailure::Reason::CannotList, pattern, ENOENT};
        return nullptr;
    }
    std::string PatternFor(const Entry& directory) const override { return directory.path; }
    // The path only names the file in a failure; the buffer arguments go unused, because the blob
    // reaches the sink in the chunks ReadBlob gives.
    std::optional<FileFailure> Read(const std::string& path, unsigned char*, std::size_t,
                                    ByteSink& sink) override {
        bool wanted = true;
        ObjectProblem problem = ObjectProblem::None;
        try {
            problem = ReadBlob(
                odb, id,
                [&](const unsigned char* data, std::size_t count) {
                    // Once the sink refuses more, later chunks are skipped while ReadBlob runs on,
                    // so a read problem after that point is still reported.
                    if (wanted) wanted = sink.Feed(data, count);
                },
                m_packLock);
        } catch (const std::bad_alloc&) {
            // Turned into a failure of this one file rather than thrown on.
            problem = ObjectProblem::OutOfMemory;
        }
        if (problem == ObjectProblem::None) return std::nullopt;
        // A missing object maps to not found (ENOENT); any other problem, damage or memory, maps
        // to a hard read error (EIO).
        FileFailure failure{problem == ObjectProblem::Missing ? FileErrorCause::fileNotFound
                                                              : FileErrorCause::hardIO,
                            problem == ObjectProblem::Missing ? ENOENT : EIO, path};
        failure.reason = ObjectProblemText(problem);
        return failure;
    }

private:
    std::mutex m_packLock;
};

// Kind in the low byte, rule from bit 8 and language from bit 16, so one blob under names with
// different clues is kept apart.
std::uint32_t ClueKey(const NameClue& clue) {
    return static_cast<std::uint32_t>(clue.kind) | std::uint32_t{clue.rule} << 8 |
           std::uint32_t{clue.language} << 16;
}

// Keeps parts sorted by id with one entry per id: lower_bound finds where `id` is or belongs, and
// a match is added to rather than inserted.
void AddPart(std::vector<std::pair<PartId, Sum>>& parts, PartId id, const Sum& sum) {
    const auto at =
        std::lower_bound(parts.begin(), parts.end(), id,
                         [](const auto& part, PartId want) { return part.first < want; });
    if (at != parts.end() && at->first == id) {
        at->second.Add(sum);
    } else {
        parts.insert(at, {id, sum});
    }
}

// Only the first failure's text is kept while the count covers all of them; a count of zero, as
// Merge passes for a clean subtree, changes nothing, so an empty text never takes the first place.
void AddFailure(Totals& totals, const std::string& failure, std::size_t count = 1) {
    if (count == 0) return;
    if (totals.failures == 0) totals.failure = failure;
    totals.failures += count;
}

// Failures of a child carry over with their count, so a commit's failure count includes those of
// its subtrees.
void Merge(Totals& into, const Totals& from) {
    into.total.Add(from.total);
    for (const auto& [id, sum] : from.parts) AddPart(into.parts, id, sum);
    AddFailure(into, from.failure, from.failures);
}

// The top folder is the empty path, so its entries get bare names.
std::string Below(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// Why a tree could not be had, after its path.
std::string TreeFailure(const std::string& path) {
    // Reads the problem of the last lookup, so callers reset it before looking the tree up; a
    // failure with no problem recorded reads as a missing tree.
    const ObjectProblem problem = LastObjectProblem();
    return (path.empty() ? std::string("the top folder") : "'" + path + "'") + ": " +
           (problem == ObjectProblem::None || problem == ObjectProblem::Missing
                ? "its tree is missing from the repository"
            : problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                    : "its tree in the repository is damaged");
}

}  // namespace

void HistoryTotals::Sum::Add(const Sum& other) {
    files += other.files;
    lines += other.lines;
    split.code += other.split.code;
    split.comment += other.split.comment;
    split.blank += other.split.blank;
}

struct HistoryTotals::Stores {
    Stores() : trees(kTreeCap), blobs(kBlobCap) {}
    // The source's database is owned here: MakeRoomFor swaps it, and this frees whichever one is
    // current.
    ~Stores() { git_odb_free(source.odb); }
    Generations<TreeKey, std::shared_ptr<const Totals>, TreeKeyHash> trees;
    Generations<BlobKey, BlobCount, BlobKeyHash> blobs;
    BlobSource source;
    ReadBuffer buffer;
    CountOptions options;
    // Starts false and is never set here; it is what each file's count is given, while the walk
    // itself checks the caller's flag between files.
    std::atomic<bool> never{false};
};

struct HistoryTotals::Walk {
    const std::atomic<bool>& stop;
    // Latches once the flag is seen, so every loop of the walk ends and Count returns false.
    bool stopped = false;
};

// Language parts are made only with no project type and no folder depth. A failure to open the
// database or to allocate the buffer is thrown as bad_alloc, which Run reports as out of memory.
HistoryTotals::HistoryTotals(git_repository* repository, const HistoryRequest& request)
    : m_repository(repository),
      m_request(request),
      m_languageParts(!request.projectType && request.byDir <= 0),
      m_stores(std::make_unique<Stores>()) {
    if (git_repository_odb(&m_stores->source.odb, repository) != 0) throw std::bad_alloc();
    m_stores->options.split = request.split;
    m_stores->options.projectType = request.projectType.value_or(0);
    // Languages go to the counter only without a project type; CountFile reads this pointer to
    // decide whether names give clues.
    if (!request.projectType) m_stores->options.languages = &m_request.languages;
    if (!m_stores->buffer.Allocate()) throw std::bad_alloc();
}

HistoryTotals::~HistoryTotals() = default;

void HistoryTotals::MakeRoomFor(const git_oid& id) {
    std::size_t size = 0;
    git_object_t type = GIT_OBJECT_INVALID;
    // Only a blob of at least kLargeBlob bytes renews the database, and only when it is about to
    // be read; a small blob, or one whose header cannot be read, keeps the current database.
    if (git_odb_read_header(&size, &type, m_stores->source.odb, &id) != 0 || size < kLargeBlob) {
        return;  // a blob that cannot be had fails when it is read
    }
    // The repository's database and ours are the pack's last holders: once both are let go, the
    // pack closes with its bases and windows. Should a new one not open, the old one is kept.
    std::string error;
    if (!UseCheckedObjects(m_repository, git_repository_commondir(m_repository), error)) return;
    git_odb* fresh = nullptr;
    // If no fresh database can be had, the current one stays in use.
    if (git_repository_odb(&fresh, m_repository) != 0) return;
    // Freed only once the fresh one is open, so the source always has a database.
    git_odb_free(m_stores->source.odb);
    m_stores->source.odb = fresh;
#ifdef __GLIBC__
    // What the bases held lies between live blocks of the heap: give its pages back before the
    // blob takes as much again.
    malloc_trim(0);
#endif
}

// With a project type the extension decides; otherwise the language selection decides from the
// name.
bool HistoryTotals::Admits(const std::string& name) const {
    if (!m_request.projectType) return m_request.languages.Admits(name);
    return AdmitExtension(*m_request.projectType, ExtensionOf(name)) == Admission::Admitted;
}

void HistoryTotals::CountFile(const git_oid& id, const std::string& name, const std::string& path,
                              bool vendored, Totals& totals) {
    // A file that is not admitted counts nowhere, not even as a file.
    if (!Admits(name)) return;
    const bool languages = m_stores->options.languages != nullptr;
    const NameClue clue = languages ? ClueFromName(name) : NameClue{};
    const BlobKey key{id, ClueKey(clue)};
    BlobCount count;
    // Copied, since the pointer from Find may not outlive the next store call.
    if (const BlobCount* kept = m_stores->blobs.Find(key)) {
        count = *kept;
    } else {
        MakeRoomFor(id);
        m_stores->source.id = id;
        const SilentCount counted = CountFileLinesSilently(m_stores->source, name, m_stores->buffer,
                                                           m_stores->options, m_stores->never);
        // A failed blob is not kept, so each later commit holding it reads it again and adds the
        // failure again.
        if (counted.failure) {
            AddFailure(totals, "'" + path + "': " + counted.failure->reason);
            // Never looked into: its name alone tells its language, where it can.
            if (clue.kind == NameClue::Kind::Language) {
                count.language = {clue.language, FileClass::Source};
            }
        } else {
            count = {counted.lines, counted.split, counted.language};
            m_stores->blobs.Put(key, count);
        }
    }
    // Every admitted file counts as one file, a failed one with zero lines.
    const Sum sum{1, count.lines, count.split};
    totals.total.Add(sum);
    if (!m_languageParts) return;
    PartId part = count.language.language;
    // The order decides the part: not text, then generated, then vendored, then no language, else
    // the detected language; a generated file under a vendored folder therefore counts as
    // generated.
    if (count.language.fileClass == FileClass::NotText) {
        part = kApart + kNotText;
    } else if (count.language.fileClass == FileClass::Generated) {
        part = kApart + kGenerated;
    } else if (vendored) {
        part = kApart + kVendored;
    } else if (count.language.language == kNoLanguage) {
        part = kApart + kNoLanguage;
    }
    AddPart(totals.parts, part, sum);
}

std::shared_ptr<const Totals> HistoryTotals::CountTree(const git_oid& id, bool vendored,
                                                       const std::string& path, int depth,
                                                       Walk& walk) {
    const TreeKey key{id, vendored};
    // A kept tree hands back its shared totals, which callers only read.
    if (const auto* kept = m_stores->trees.Find(key)) return *kept;
    auto totals = std::make_shared<Totals>();
    // Deeper nesting fails this tree with one failure instead of recursing further, and the tree
    // is returned without being kept.
    if (depth > kMaxDepth) {
        AddFailure(*totals, "'" + path + "': folders nested more than " +
                                std::to_string(kMaxDepth) + " deep");
        return totals;
    }
    git_tree* tree = nullptr;
    ResetObjectProblem();
    if (git_tree_lookup(&tree, m_repository, &id) != 0) {
        AddFailure(*totals, TreeFailure(path));
        return totals;
    }
    const std::size_t count = git_tree_entrycount(tree);
    // Ends early once a deeper call has stopped the walk, leaving these totals counted in part.
    for (std::size_t i = 0; i < count && !walk.stopped; ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
        const char* name = git_tree_entry_name(entry);
        switch (git_tree_entry_filemode(entry)) {
            case GIT_FILEMODE_TREE: {
                // Folders above the counted place never make it vendored.
                const bool below =
                    vendored || (m_languageParts && IsVendoredPath(std::string(name) + "/"));
                // A subtree kept from an earlier commit costs one store lookup here, which is how
                // an unchanged folder is never walked again.
                Merge(*totals, *CountTree(*git_tree_entry_id(entry), below, Below(path, name),
                                          depth + 1, walk));
                break;
            }
            case GIT_FILEMODE_BLOB:
            case GIT_FILEMODE_BLOB_EXECUTABLE:
                // The flag is read only before files, so a stop lands between files and never
                // inside one.
                if (walk.stop.load(std::memory_order_relaxed)) {
                    walk.stopped = true;
                    break;
                }
                CountFile(*git_tree_entry_id(entry), name, Below(path, name), vendored, *totals);
                break;
            default:  // symbolic links are not followed, submodules not entered
                break;
        }
    }
    git_tree_free(tree);
    // A tree counted in part, or with a failure that names a path, is not kept.
    if (!walk.stopped && totals->failures == 0) m_stores->trees.Put(key, totals);
    return totals;
}

// Splits the count by folders at depth byDir. Folders above that depth are walked entry by entry,
// each folder at it is counted whole through CountTree under its path, and files above it count
// for the folder that holds them ('.' at the top). With byDir = 2, 'a.c' counts for '.', 'src/x.c'
// for 'src', and the tree 'src/lib' for 'src/lib'.
void HistoryTotals::CountFolders(const git_oid& id, const std::string& folder, int depth,
                                 Walk& walk, std::vector<std::pair<std::string, Sum>>& parts,
                                 Totals& totals) {
    std::map<std::string, Sum> byFolder;
    const auto add = [&](const std::string& name, const Sum& sum) {
        // A folder or file that adds no file gets no part.
        if (sum.files > 0) byFolder[name].Add(sum);
    };
    git_tree* tree = nullptr;
    ResetObjectProblem();
    if (git_tree_lookup(&tree, m_repository, &id) != 0) {
        AddFailure(totals, TreeFailure(folder));
        return;
    }
    const std::size_t count = git_tree_entrycount(tree);
    for (std::size_t i = 0; i < count && !walk.stopped; ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
        const char* name = git_tree_entry_name(entry);
        const std::string below = Below(folder, name);
        Totals here;
        switch (git_tree_entry_filemode(entry)) {
            case GIT_FILEMODE_TREE:
                // `depth` is that of the folder being walked, so its subfolders lie at depth + 1.
                if (depth + 1 >= m_request.byDir) {
                    const auto child =
                        CountTree(*git_tree_entry_id(entry), false, below, depth + 1, walk);
                    Merge(totals, *child);
                    add(below, child->total);
                } else {
                    CountFolders(*git_tree_entry_id(entry), below, depth + 1, walk, parts, totals);
                }
                break;
            case GIT_FILEMODE_BLOB:
            case GIT_FILEMODE_BLOB_EXECUTABLE:
                if (walk.stop.load(std::memory_order_relaxed)) {
                    walk.stopped = true;
                    break;
                }
                // A fresh `here` for each file lets its own sum go to the folder's part, while
                // Merge still carries its failures into the commit's totals.
                CountFile(*git_tree_entry_id(entry), name, below, false, here);
                Merge(totals, here);
                add(folder.empty() ? "." : folder, here.total);
                break;
            default:
                break;
        }
    }
    git_tree_free(tree);
    // byFolder has merged sums under one name; each call names only its own folder and the folders
    // one level below it.
    for (auto& [name, sum] : byFolder) parts.emplace_back(name, sum);
}

bool HistoryTotals::Count(const git_oid& root, const std::string& inside, HistoryPoint& point,
                          const std::atomic<bool>& stop) {
    Walk walk{stop};
    Totals totals;
    std::vector<std::pair<std::string, Sum>> folders;
    git_oid place = root;
    bool isTree = true;
    std::string name;
    // Looked up anew in each commit, because the folder or file may exist only in some of them.
    if (!inside.empty()) {
        git_tree* top = nullptr;
        ResetObjectProblem();
        // When the commit's top tree is lost, nothing is counted and the commit reports one
        // failure.
        if (git_tree_lookup(&top, m_repository, &root) != 0) {
            AddFailure(totals, TreeFailure(""));
            isTree = false;
        } else {
            git_tree_entry* entry = nullptr;
            ResetObjectProblem();
            const int found = git_tree_entry_bypath(&entry, top, inside.c_str());
            git_tree_free(top);
            if (found != 0) {
                // Not there yet (or no more): nothing to count, unless a tree on the way is lost.
                if (LastObjectProblem() != ObjectProblem::None) {
                    AddFailure(totals, TreeFailure(inside));
                }
                isTree = false;
            } else {
                place = *git_tree_entry_id(entry);
                const git_filemode_t mode = git_tree_entry_filemode(entry);
                // A symbolic link or submodule at `inside` is neither tree nor blob, so nothing is
                // counted for it.
                isTree = mode == GIT_FILEMODE_TREE;
                if (mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE) {
                    name = git_tree_entry_name(entry);
                }
                git_tree_entry_free(entry);
            }
        }
    }
    // A file at `inside` is counted alone, under its own name and path.
    if (!name.empty()) {
        CountFile(place, name, inside, false, totals);
    } else if (isTree && m_request.byDir > 0) {
        CountFolders(place, "", 0, walk, folders, totals);
    } else if (isTree) {
        Merge(totals, *CountTree(place, false, inside, 0, walk));
    }
    // A stopped walk yields no point, since its totals are partial.
    if (walk.stopped) return false;

    point.files = totals.total.files;
    point.lines = totals.total.lines;
    point.split = totals.total.split;
    point.parts.clear();
    for (const auto& [id, sum] : totals.parts) {
        // Ids from kApart up name a class; the rest name a language.
        const std::string partName =
            id >= kApart ? std::string(kApartNames[id - kApart]) : std::string(LanguageAt(id).name);
        point.parts.push_back({partName, sum.files, sum.lines, sum.split});
    }
    for (const auto& [folder, sum] : folders) {
        point.parts.push_back({folder, sum.files, sum.lines, sum.split});
    }
    // Language parts arrive in id order and folder parts in name order; the stable sort then
    // orders all of them by lines, most first, with ties broken by name.
    std::stable_sort(point.parts.begin(), point.parts.end(),
                     [](const HistoryPart& a, const HistoryPart& b) {
                         return a.lines != b.lines ? a.lines > b.lines : a.name < b.name;
                     });
    point.failure = totals.failure;
    // With three failures, the first one's text is followed by " (and 2 more)".
    if (totals.failures > 1) {
        point.failure += " (and " + std::to_string(totals.failures - 1) + " more)";
    }
    return true;
}

}  // namespace mirrel::git
