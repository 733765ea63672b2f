#pragma once
// The breakdown as data for a script: every folder and file with its lines and files, a folder
// before its children, in the order of the tree's view.

#include <string>

#include "BreakdownTree.h"

namespace mirrel::breakdown {

// "kind,path,lines,files" then one row per folder ("dir") and file ("file"); the root's path is
// "." and the others are below it, joined with "/". Fields as RFC 4180.
std::string ExportCsv(const BreakdownTree& tree, SortKey key);

// {"root":...,"lines":N,"files":N,"entries":[{"kind":...,"path":...,"lines":N,"files":N},...]}.
// Bytes of a name that are not UTF-8 become U+FFFD.
std::string ExportJson(const BreakdownTree& tree, SortKey key);

// `text` with each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// Calls `visit(node)` for the root and every node below it, a folder before its children.
template <typename Visit>
void VisitTree(const BreakdownTree& tree, SortKey key, Visit&& visit) {
    std::vector<Node> stack{kRootFolder};
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        visit(node);
        if (IsFile(node)) continue;
        const std::vector<Node> children = tree.Children(node, key);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

}  // namespace mirrel::breakdown
