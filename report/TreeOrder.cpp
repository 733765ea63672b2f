/*
 * Orders a folder's children for display: folders before files, then by the chosen key, with lines
 * and finally an ASCII case-insensitive name as tie-breaks.
 */
#include "TreeOrder.h"

#include <algorithm>

namespace mirrel::breakdown {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names without regard to ASCII case; names that differ only in case by their bytes.
bool NameBefore(std::string_view a, std::string_view b) {
    const auto folded = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) == Folded(y); });
    // Both names have bytes at the first folded difference: those folded bytes decide as unsigned,
    // so "apple" comes before "Banana".
    if (folded.first != a.end() && folded.second != b.end()) {
        return static_cast<unsigned char>(Folded(*folded.first)) <
               static_cast<unsigned char>(Folded(*folded.second));
    }
    // One name is a folded prefix of the other, or both fold alike: shorter first, then raw bytes,
    // so "ABC" comes before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<Node> OrderedChildren(const BreakdownTree& tree, Node folder, TreeOrder order) {
    std::vector<Node> children = tree.Children(folder, order.key);
    std::stable_sort(children.begin(), children.end(), [&](Node a, Node b) {
        if (IsFile(a) != IsFile(b)) return !IsFile(a);
        // Each case falls through to the weaker keys: Code, Comment and Blank compare their kind's
        // lines, then total lines, then name; Files compares files, then lines, then name.
        switch (order.key) {
            case SortKey::Code:
            case SortKey::Comment:
            case SortKey::Blank: {
                const std::int64_t x = tree.KindLines(a, order.key),
                                   y = tree.KindLines(b, order.key);
                if (x != y) return x > y;
                [[fallthrough]];
            }
            case SortKey::Files:
                if (order.key == SortKey::Files && tree.Files(a) != tree.Files(b))
                    return tree.Files(a) > tree.Files(b);
                [[fallthrough]];
            case SortKey::Lines:
                if (tree.Lines(a) != tree.Lines(b)) return tree.Lines(a) > tree.Lines(b);
                [[fallthrough]];
            case SortKey::Name:
                break;
        }
        return NameBefore(tree.Name(a), tree.Name(b));
    });
    // Reversing the whole list would put files first, so the stable partition moves folders back
    // in front while each group keeps its reversed order.
    if (order.reversed) {
        std::reverse(children.begin(), children.end());
        std::stable_partition(children.begin(), children.end(),
                              [](Node node) { return !IsFile(node); });
    }
    return children;
}

}  // namespace mirrel::breakdown
