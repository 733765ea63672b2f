/*
 * Derives the report figures from a finished BreakdownTree: a depth-limited preorder of folders,
 * the largest files, totals per type, and naming helpers. Files are addressed by their index with
 * kFileBit set, so TopFiles and TypeTotals reach every file by counting up to FileCount. Type
 * names and labels come from the kProjectTypes table, with fallbacks for numbers not in it.
 */
#include "BreakdownFigures.h"

#include <algorithm>

#include "engine/types/ProjectTypes.h"
#include "platform/Paths.h"

namespace mirrel::breakdown {

std::vector<Node> FoldersToDepth(const BreakdownTree& tree, int depth, SortKey sort) {
    std::vector<Node> folders;
    // Depth-first with an explicit stack of folder and level; a popped folder is output before its
    // children are pushed, which gives preorder.
    std::vector<std::pair<Node, int>> stack{{kRootFolder, 0}};
    while (!stack.empty()) {
        const auto [folder, level] = stack.back();
        stack.pop_back();
        folders.push_back(folder);
        // At the asked depth a folder is listed but not opened; with depth 0 the result is the
        // root alone.
        if (level == depth) continue;
        const std::vector<Node> children = tree.Children(folder, sort);
        // Children are pushed in reverse so the first in `sort` order is popped first: A then B
        // are pushed as B, A and come out A, B.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!IsFile(*child)) stack.push_back({*child, level + 1});
        }
    }
    return folders;
}

std::vector<Node> TopFiles(const BreakdownTree& tree, int count, SortKey sort) {
    // Each file is paired with its path so ties in lines are broken by path and the name sort
    // needs no further lookups.
    std::vector<std::pair<std::string, Node>> files;
    files.reserve(tree.FileCount());
    for (std::size_t i = 0; i < tree.FileCount(); ++i) {
        const Node file = static_cast<Node>(i) | kFileBit;
        files.emplace_back(tree.Path(file), file);
    }
    const auto byLines = [&](const auto& a, const auto& b) {
        const std::int64_t linesA = tree.Lines(a.second), linesB = tree.Lines(b.second);
        return linesA != linesB ? linesA > linesB : a.first < b.first;
    };
    // Only the first `kept` places are ordered; with count 3 over 10 files just the top three are
    // sorted and the rest dropped.
    const std::size_t kept = std::min(files.size(), static_cast<std::size_t>(count));
    std::partial_sort(files.begin(), files.begin() + kept, files.end(), byLines);
    files.resize(kept);
    // Under Name the chosen files are re-sorted by path; under any other key they stay most lines
    // first.
    if (sort == SortKey::Name) {
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::vector<Node> top;
    for (const auto& file : files) top.push_back(file.second);
    return top;
}

std::vector<TypeTotal> TypeTotals(const BreakdownTree& tree) {
    std::vector<TypeTotal> totals;
    // Every listed type gets a row, so a type with no files still shows with zero files and lines.
    for (const ProjectTypeInfo& type : kProjectTypes) totals.push_back({type.number});
    for (std::size_t i = 0; i < tree.FileCount(); ++i) {
        const Node file = static_cast<Node>(i) | kFileBit;
        const int type = tree.Type(file);
        auto total = std::find_if(totals.begin(), totals.end(),
                                  [&](const TypeTotal& t) { return t.type == type; });
        // A type number missing from the table gets its own row the first time one of its files is
        // seen.
        if (total == totals.end()) total = totals.insert(totals.end(), TypeTotal{type});
        total->files += 1;
        total->lines += tree.Lines(file);
    }
    // The final order is by type number alone, wherever a row was added.
    std::sort(totals.begin(), totals.end(),
              [](const TypeTotal& a, const TypeTotal& b) { return a.type < b.type; });
    return totals;
}

std::string FullPath(const BreakdownTree& tree, Node node) {
    const std::string path = platform::WithSystemSeparators(tree.Path(node));
    std::string root = tree.Root();
    // An empty path yields the root unchanged; otherwise a separator is added only when the root
    // lacks a trailing one, so root "/home/ann" and "src/a.c" give "/home/ann/src/a.c", and root
    // "/" gives "/src/a.c".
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
    // Any number not in the table, 0 included, gives an empty name.
    return {};
}

std::string TypeLabel(int type) {
    for (const ProjectTypeInfo& info : kProjectTypes) {
        if (info.number == type) return std::string(info.label);
    }
    return "(other)";
}

double SharePercent(std::int64_t part, std::int64_t whole) {
    // A zero or negative whole gives 0 instead of dividing; 25 of 200 lines gives 12.5.
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace mirrel::breakdown
