/*
 * Derives the lists and figures that every breakdown output shares from a finished BreakdownTree.
 * Folders and files come back as Node handles, and callers read each one's lines, files and paths
 * through the same tree.
 */
#include "cli/output/BreakdownReport.h"

#include <algorithm>

#include "engine/types/ProjectTypes.h"
#include "platform/Paths.h"

namespace mirrel::cli {

using breakdown::BreakdownTree;
using breakdown::Node;

// Lines, and any value the switch does not name, map to SortKey::Lines.
breakdown::SortKey SortKeyOf(BreakdownSort sort) {
    switch (sort) {
        case BreakdownSort::Files:
            return breakdown::SortKey::Files;
        case BreakdownSort::Name:
            return breakdown::SortKey::Name;
        case BreakdownSort::Lines:
            break;
    }
    return breakdown::SortKey::Lines;
}

// Depth-first walk with an explicit stack. Children are pushed in reverse, so the first in sort
// order is popped next and each folder comes before its subfolders. A folder at `depth` is listed
// but not opened, so depth 0 gives the root alone.
std::vector<Node> FoldersToDepth(const BreakdownTree& tree, int depth, BreakdownSort sort) {
    std::vector<Node> folders;
    std::vector<std::pair<Node, int>> stack{{breakdown::kRootFolder, 0}};
    while (!stack.empty()) {
        const auto [folder, level] = stack.back();
        stack.pop_back();
        folders.push_back(folder);
        if (level == depth) continue;
        const std::vector<Node> children = tree.Children(folder, SortKeyOf(sort));
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!breakdown::IsFile(*child)) stack.push_back({*child, level + 1});
        }
    }
    return folders;
}

std::vector<Node> TopFiles(const BreakdownTree& tree, int count, BreakdownSort sort) {
    std::vector<std::pair<std::string, Node>> files;
    files.reserve(tree.FileCount());
    for (std::size_t i = 0; i < tree.FileCount(); ++i) {
        // A file node is its index in the tree with kFileBit set.
        const Node file = static_cast<Node>(i) | breakdown::kFileBit;
        files.emplace_back(tree.Path(file), file);
    }
    const auto byLines = [&](const auto& a, const auto& b) {
        const std::int64_t linesA = tree.Lines(a.second), linesB = tree.Lines(b.second);
        return linesA != linesB ? linesA > linesB : a.first < b.first;
    };
    // A count above the number of files keeps them all. Order is lines descending, then path, so
    // a=10, b=30, c=30 with count 2 give b, c.
    const std::size_t kept = std::min(files.size(), static_cast<std::size_t>(count));
    std::partial_sort(files.begin(), files.begin() + kept, files.end(), byLines);
    files.resize(kept);
    // Only Name re-sorts the kept files by path.
    if (sort == BreakdownSort::Name) {
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::vector<Node> top;
    for (const auto& file : files) top.push_back(file.second);
    return top;
}

std::string FullPath(const BreakdownTree& tree, Node node) {
    const std::string path = platform::WithSystemSeparators(tree.Path(node));
    std::string root = tree.Root();
    // The root node's path is empty. Otherwise one separator is added, unless the root already
    // ends with one.
    if (path.empty()) return root;
    if (!root.empty() && !platform::IsPathSeparator(root.back())) {
        root += platform::kPathSeparators.front();
    }
    return root + path;
}

std::string TypeName(int type) {
    for (const ProjectTypeInfo& info : kProjectTypes) {
        if (info.number == type) return std::string(info.name);
    }
    return {};
}

// 25 of 200 gives 12.5.
double SharePercent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace mirrel::cli
