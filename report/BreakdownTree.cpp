/*
 * Builds a compact tree of folders from counted files and answers queries on it. Add makes each
 * full path relative to the root and finds or creates its folder through FolderOf. FolderOf makes
 * missing parents first, so a parent's number is always below its children's. The file's name goes
 * into the shared arena. Finish must run once after the last Add: it sums lines, files and kinds
 * up the tree and gives every folder one contiguous slice of m_children, its folders first, then
 * its files. The queries use a Node's top bit to tell whether it indexes m_files or m_folders.
 */
#include "BreakdownTree.h"

#include <algorithm>
#include <limits>

#include "platform/Paths.h"

namespace mirrel::breakdown {
namespace {

// The path below `root`, or the path itself (its leading separators dropped) when it is not
// below it; a counted path that is a file stands for itself.
std::string_view Relative(std::string_view path, std::string_view root) {
    while (!root.empty() && platform::IsPathSeparator(root.back())) root.remove_suffix(1);
    // A root that is itself a file stands for itself: counting "/work/main.cpp" alone gives
    // "main.cpp", and a root with no separator comes back whole.
    if (path == root) {
        const std::size_t separator = platform::LastPathSeparator(path);
        return separator == std::string_view::npos ? path : path.substr(separator + 1);
    }
    // The root is stripped only at a name boundary: with root "/src", "/src/x/y.c" becomes
    // "/x/y.c" and the loop below leaves "x/y.c"; "/srcx/a" is not below it and comes back as
    // "srcx/a".
    if (path.starts_with(root) && path.size() > root.size() &&
        platform::IsPathSeparator(path[root.size()])) {
        path.remove_prefix(root.size());
    }
    while (!path.empty() && platform::IsPathSeparator(path.front())) path.remove_prefix(1);
    return path;
}

void AddInto(LineSplit& sum, const LineSplit& part) {
    sum.code += part.code;
    sum.comment += part.comment;
    sum.blank += part.blank;
}

}  // namespace

BreakdownTree::BreakdownTree(std::string root, bool split)
    : m_root(std::move(root)), m_split(split) {
    // Folder 0 is the root. Its parent is the all-ones value, which equals kNoNode, and its name
    // is the whole root path, interned first at offset 0.
    m_folders.push_back({std::numeric_limits<std::uint32_t>::max(), Intern(m_root),
                         static_cast<std::uint32_t>(m_root.size()), 0, 0, 0, 0});
}

std::uint32_t BreakdownTree::Intern(std::string_view name) {
    const auto offset = static_cast<std::uint32_t>(m_names.size());
    m_names.append(name);
    return offset;
}

std::uint32_t BreakdownTree::FolderOf(std::string_view directory) {
    // A file right below the root has no directory part and belongs to folder 0.
    if (directory.empty()) return kRootFolder;
    // Consecutive files of one folder skip building a string and looking it up in the map.
    if (directory == m_lastDirectory) return m_lastFolder;
    std::uint32_t folder;
    if (const auto found = m_folderByPath.find(std::string(directory));
        found != m_folderByPath.end()) {
        folder = found->second;
    } else {
        // An unknown directory gets its parent first, by recursing on the part before the last
        // separator. So "a/b/c" creates "a", then "a/b", then "a/b/c", each numbered after its
        // parent, which is the order Finish relies on.
        const std::size_t separator = platform::LastPathSeparator(directory);
        const std::uint32_t parent = separator == std::string_view::npos
                                         ? kRootFolder
                                         : FolderOf(directory.substr(0, separator));
        const std::string_view name =
            separator == std::string_view::npos ? directory : directory.substr(separator + 1);
        folder = static_cast<std::uint32_t>(m_folders.size());
        m_folders.push_back(
            {parent, Intern(name), static_cast<std::uint32_t>(name.size()), 0, 0, 0, 0});
        m_folderByPath.emplace(directory, folder);
    }
    // The recursive calls left the cache on an ancestor, so it is set to this directory last.
    m_lastDirectory = directory;
    m_lastFolder = folder;
    return folder;
}

void BreakdownTree::Add(std::string_view path, std::int64_t lines, bool failed, int type,
                        std::string_view failure, const LineSplit& split) {
    std::string_view relative = Relative(path, m_root);
    // "a//b" and "a/./b" are not made by a walk; an empty name would only make an empty folder.
    const std::size_t separator = platform::LastPathSeparator(relative);
    const std::string_view directory =
        separator == std::string_view::npos ? std::string_view() : relative.substr(0, separator);
    std::string_view name =
        separator == std::string_view::npos ? relative : relative.substr(separator + 1);
    // A File keeps nameSize in 16 bits, so a longer name is cut to its first 65,535 bytes to match
    // what is stored.
    name = name.substr(0, std::numeric_limits<std::uint16_t>::max());
    const std::uint32_t folder = FolderOf(directory);
    if (failed && !failure.empty()) {
        // The failure is keyed by the file's number, which is m_files.size() before the push
        // below.
        m_failures.emplace(static_cast<std::uint32_t>(m_files.size()), failure);
    }
    m_files.push_back({lines, folder, Intern(name), static_cast<std::uint16_t>(name.size()),
                       static_cast<std::uint8_t>(type), failed});
    // Only a tree with the split keeps these, one per file in the same order, so m_fileSplits[i]
    // belongs to m_files[i].
    if (m_split) m_fileSplits.push_back(split);
}

void BreakdownTree::Finish() {
    // Totals start from zero, so every sum below is rebuilt from the files alone.
    for (Folder& folder : m_folders) {
        folder.files = 0;
        folder.lines = 0;
        folder.childCount = 0;
    }
    for (const File& file : m_files) {
        m_folders[file.folder].lines += file.lines;
        m_folders[file.folder].files += 1;
        // Here childCount counts direct children: each file now, and each subfolder in the loop
        // below.
        m_folders[file.folder].childCount += 1;
    }
    if (m_split) {
        m_folderSplits.assign(m_folders.size(), LineSplit{});
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            AddInto(m_folderSplits[m_files[i].folder], m_fileSplits[i]);
        }
    }
    // A folder is made after its parent, so one pass from the last adds each into its parent.
    for (std::size_t i = m_folders.size(); i-- > 1;) {
        // Example: root 0, "a" 1, "a/b" 2. At i = 2, b's totals go into a; at i = 1, a, which
        // already holds b, goes into the root. Index 0 is skipped because the root has no parent.
        Folder& parent = m_folders[m_folders[i].parent];
        parent.lines += m_folders[i].lines;
        parent.files += m_folders[i].files;
        parent.childCount += 1;
        if (m_split) AddInto(m_folderSplits[m_folders[i].parent], m_folderSplits[i]);
    }
    // Prefix sums over the child counts give each folder the start of its slice: counts 2, 1, 0
    // give starts 0, 2, 3 and 3 slots in all. childCount is zeroed so it can serve as the fill
    // cursor below.
    std::uint32_t next = 0;
    for (Folder& folder : m_folders) {
        folder.firstChild = next;
        next += folder.childCount;
        folder.childCount = 0;
    }
    m_children.assign(next, kNoNode);
    // Folders are placed before files, so each slice holds its subfolders first, and every file
    // entry carries kFileBit. Afterwards childCount holds the child count again.
    for (std::uint32_t i = 1; i < m_folders.size(); ++i) {
        Folder& parent = m_folders[m_folders[i].parent];
        m_children[parent.firstChild + parent.childCount++] = i;
    }
    for (std::uint32_t i = 0; i < m_files.size(); ++i) {
        Folder& folder = m_folders[m_files[i].folder];
        m_children[folder.firstChild + folder.childCount++] = i | kFileBit;
    }
    // Only Add uses the map and the cache, so they are released here and the arrays trimmed;
    // adding files belongs before Finish.
    m_folderByPath = {};
    m_lastDirectory = std::string();
    m_names.shrink_to_fit();
    m_files.shrink_to_fit();
    m_folders.shrink_to_fit();
    m_fileSplits.shrink_to_fit();
}

std::string_view BreakdownTree::Name(Node node) const {
    if (IsFile(node)) {
        // Clearing the top bit turns a file node into its index in m_files.
        const File& file = m_files[node & ~kFileBit];
        return std::string_view(m_names).substr(file.nameOffset, file.nameSize);
    }
    const Folder& folder = m_folders[node];
    return std::string_view(m_names).substr(folder.nameOffset, folder.nameSize);
}

std::int64_t BreakdownTree::Lines(Node node) const {
    return IsFile(node) ? m_files[node & ~kFileBit].lines : m_folders[node].lines;
}

std::int64_t BreakdownTree::Files(Node node) const {
    return IsFile(node) ? 1 : m_folders[node].files;
}

Node BreakdownTree::Parent(Node node) const {
    if (IsFile(node)) return m_files[node & ~kFileBit].folder;
    return node == kRootFolder ? kNoNode : m_folders[node].parent;
}

int BreakdownTree::Depth(Node node) const {
    int depth = 0;
    // Walks up to the root, so a node n levels below it costs n steps.
    for (Node parent = Parent(node); parent != kNoNode; parent = Parent(parent)) ++depth;
    return depth;
}

bool BreakdownTree::Failed(Node node) const {
    return IsFile(node) && m_files[node & ~kFileBit].failed;
}

std::string_view BreakdownTree::Failure(Node node) const {
    if (!IsFile(node)) return {};
    const auto found = m_failures.find(node & ~kFileBit);
    return found == m_failures.end() ? std::string_view() : std::string_view(found->second);
}

int BreakdownTree::Type(Node node) const {
    return IsFile(node) ? m_files[node & ~kFileBit].type : 0;
}

LineSplit BreakdownTree::Split(Node node) const {
    // Without the split there are no per-node vectors, so every kind reads as 0.
    if (!m_split) return {};
    return IsFile(node) ? m_fileSplits[node & ~kFileBit] : m_folderSplits[node];
}

std::int64_t BreakdownTree::KindLines(Node node, SortKey key) const {
    const LineSplit split = Split(node);
    switch (key) {
        case SortKey::Code:
            return split.code;
        case SortKey::Comment:
            return split.comment;
        case SortKey::Blank:
            return split.blank;
        default:
            // Lines, Files and Name name no kind of line.
            return 0;
    }
}

void BreakdownTree::SetLanguage(Node file, std::uint16_t language) {
    if (!IsFile(file)) return;
    // The table is made on the first call, sized to the files added so far with every entry set to
    // none. Languages are therefore set after the last Add.
    if (m_languages.empty()) m_languages.assign(m_files.size(), kNoLanguage);
    m_languages[file & ~kFileBit] = language;
}

std::uint16_t BreakdownTree::Language(Node node) const {
    if (!IsFile(node) || m_languages.empty()) return kNoLanguage;
    return m_languages[node & ~kFileBit];
}

std::string BreakdownTree::Path(Node node) const {
    std::vector<std::string_view> names;
    // Names are gathered from the node upward, stopping before the root so the root's own path is
    // left out, then joined in reverse. A file right below the root gives just its name.
    for (; node != kRootFolder && node != kNoNode; node = Parent(node)) names.push_back(Name(node));
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) path += '/';
        path.append(*name);
    }
    return path;
}

bool BreakdownTree::Before(Node a, Node b, SortKey key) const {
    // Folders sort before files whatever the key.
    if (IsFile(a) != IsFile(b)) return !IsFile(a);
    switch (key) {
        case SortKey::Code:
        case SortKey::Comment:
        case SortKey::Blank:
            // Kind keys compare that kind's lines, largest first, then fall through to the total
            // lines. Two files with 10 code lines each and 30 against 20 lines put the 30 first.
            if (KindLines(a, key) != KindLines(b, key))
                return KindLines(a, key) > KindLines(b, key);
            [[fallthrough]];
        case SortKey::Files:
            // The guard stops kind keys, which fall through to this case, from comparing file
            // counts.
            if (key == SortKey::Files && Files(a) != Files(b)) return Files(a) > Files(b);
            [[fallthrough]];
        case SortKey::Lines:
            if (Lines(a) != Lines(b)) return Lines(a) > Lines(b);
            [[fallthrough]];
        case SortKey::Name:
            break;
    }
    const std::string_view nameA = Name(a), nameB = Name(b);
    // Ties end in name byte order and then the node number, so no two distinct nodes compare equal
    // and the sorted order is fixed.
    return nameA != nameB ? nameA < nameB : a < b;
}

std::vector<Node> BreakdownTree::Children(Node folder, SortKey key) const {
    // A file, or a number past the last folder, has no children.
    if (IsFile(folder) || folder >= m_folders.size()) return {};
    const Folder& f = m_folders[folder];
    std::vector<Node> children(m_children.begin() + f.firstChild,
                               m_children.begin() + f.firstChild + f.childCount);
    std::sort(children.begin(), children.end(), [&](Node a, Node b) { return Before(a, b, key); });
    return children;
}

std::size_t BreakdownTree::MemoryBytes() const {
    // This is an estimate: each hash map entry is counted as its key and value plus two pointers,
    // beside the bucket array.
    return m_root.capacity() + m_names.capacity() + m_folders.capacity() * sizeof(Folder) +
           m_files.capacity() * sizeof(File) + m_children.capacity() * sizeof(Node) +
           (m_fileSplits.capacity() + m_folderSplits.capacity()) * sizeof(LineSplit) +
           m_languages.capacity() * sizeof(std::uint16_t) + m_lastDirectory.capacity() +
           m_folderByPath.bucket_count() * sizeof(void*) +
           m_folderByPath.size() *
               (sizeof(std::string) + sizeof(std::uint32_t) + 2 * sizeof(void*));
}

}  // namespace mirrel::breakdown
