#pragma once
// Where the lines of a count are: its files in a tree of folders, with each folder's totals.
// Built from the count's events in walk order, then finished once; plain C++ for every window and
// mirrel-count. Kept compact for trees of a million files: a file is its name, stored once in a
// shared arena, its lines and its folder; the full path is made only when asked for.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lines/LineSplit.h"

namespace mirrel::breakdown {

// A folder or a file of the tree. Folders and files are numbered apart; the top bit tells which.
using Node = std::uint32_t;
inline constexpr Node kFileBit = 0x80000000u;
inline constexpr Node kRootFolder = 0;
inline constexpr Node kNoNode = 0xFFFFFFFFu;
inline constexpr std::uint16_t kNoLanguage = 0xFFFF;  // the language table's "none"
inline constexpr bool IsFile(Node node) { return (node & kFileBit) != 0; }

// Code, Comment and Blank order by those lines of a tree made with the split.
enum class SortKey { Lines, Files, Name, Code, Comment, Blank };

class BreakdownTree {
public:
    // `root` is the counted path; files below it are placed by their path relative to it.
    // With `split` every file and folder keeps its lines by kind too; without, no room is taken
    // for them.
    explicit BreakdownTree(std::string root = {}, bool split = false);

    // A counted file, as the count's events give it: full path, lines, and whether it could not
    // be read, with why when told. `type` is a project type number, 0 when unknown; `split` is
    // kept only by a tree made with the split.
    void Add(std::string_view path, std::int64_t lines, bool failed = false, int type = 0,
             std::string_view failure = {}, const LineSplit& split = {});

    // Computes the folder totals and the lists of children, once, after the last file; the
    // queries below need it.
    void Finish();

    const std::string& Root() const { return m_root; }
    bool HasSplit() const { return m_split; }
    std::size_t FolderCount() const { return m_folders.size(); }
    std::size_t FileCount() const { return m_files.size(); }

    std::string_view Name(Node node) const;
    std::int64_t Lines(Node node) const;
    std::int64_t Files(Node node) const;        // 1 for a file
    Node Parent(Node node) const;               // kNoNode for the root
    int Depth(Node node) const;                 // 0 for the root
    bool Failed(Node node) const;               // a file that could not be read
    std::string_view Failure(Node node) const;  // why, when told; "" otherwise
    int Type(Node node) const;                  // a file's project type, 0 when unknown
    LineSplit Split(Node node) const;           // the lines by kind; all 0 without the split
    // The lines of the kind `key` names (Code, Comment or Blank); 0 for any other key.
    std::int64_t KindLines(Node node, SortKey key) const;
    // A file's language (a LanguageId of engine/languages), when one was set; 0xFFFF otherwise.
    void SetLanguage(Node file, std::uint16_t language);
    std::uint16_t Language(Node node) const;
    bool HasLanguages() const { return !m_languages.empty(); }
    // The path below the root joined with "/"; "" for the root.
    std::string Path(Node node) const;

    // A folder's folders, then its files, each group in `key` order: lines or files largest
    // first, ties and names in byte order.
    std::vector<Node> Children(Node folder, SortKey key) const;

    // The bytes the tree holds on the heap.
    std::size_t MemoryBytes() const;

private:
    struct Folder {
        std::uint32_t parent;
        std::uint32_t nameOffset;
        std::uint32_t nameSize;
        std::uint32_t files;
        std::int64_t lines;
        std::uint32_t firstChild;  // into m_children: its folders, then its files
        std::uint32_t childCount;
    };
    struct File {
        std::int64_t lines;
        std::uint32_t folder;
        std::uint32_t nameOffset;
        std::uint16_t nameSize;
        std::uint8_t type;
        bool failed;
    };

    std::uint32_t FolderOf(std::string_view directory);
    std::uint32_t Intern(std::string_view name);
    bool Before(Node a, Node b, SortKey key) const;

    std::string m_root;
    bool m_split;
    std::string m_names;  // every name once, back to back
    std::vector<Folder> m_folders;
    std::vector<File> m_files;
    std::vector<Node> m_children;
    // With the split: each file's and, once finished, each folder's, by their numbers.
    std::vector<LineSplit> m_fileSplits;
    std::vector<LineSplit> m_folderSplits;
    std::vector<std::uint16_t> m_languages;                     // by file, once one is set
    std::unordered_map<std::uint32_t, std::string> m_failures;  // by file; few in a tree
    // While files are added: each folder by its path below the root, and the last one used (the
    // walk gives a folder's files one after another).
    std::unordered_map<std::string, std::uint32_t> m_folderByPath;
    std::string m_lastDirectory;
    std::uint32_t m_lastFolder = 0;
};

}  // namespace mirrel::breakdown
