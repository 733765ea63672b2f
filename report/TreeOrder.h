#pragma once
// The order of a breakdown's rows as the windows show them and export them.

#include <vector>

#include "BreakdownTree.h"

namespace mirrel::breakdown {

// The order of each folder's rows: names from A (without regard to case) and numbers from the
// largest, or all of it the other way round when reversed. Folders come before files either way.
struct TreeOrder {
    SortKey key = SortKey::Lines;
    bool reversed = false;
    bool operator==(const TreeOrder&) const = default;
};
std::vector<Node> OrderedChildren(const BreakdownTree& tree, Node folder, TreeOrder order);

// Calls `visit(node)` for the root and every node below it, a folder before its children, each
// folder's children in `order`: the rows of the tree fully opened.
template <typename Visit>
void VisitInOrder(const BreakdownTree& tree, TreeOrder order, Visit&& visit) {
    std::vector<Node> stack{kRootFolder};
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        visit(node);
        if (IsFile(node)) continue;
        const std::vector<Node> children = OrderedChildren(tree, node, order);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

}  // namespace mirrel::breakdown
