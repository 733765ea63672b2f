/*
 * Lays a folder's subtree out as a squarified treemap. Place records a cell for a node and, when
 * it may be divided, scales its children's lines to areas and hands them to Squarify, which cuts
 * rows from the rectangle and calls Place for each child, so a parent's cell always precedes its
 * descendants'. CellAt picks the deepest cell at a point.
 */
#include "Treemap.h"

#include <algorithm>

namespace mirrel::breakdown {
namespace {

struct Item {
    Node node;
    double area;
};

// The worst aspect ratio of a row of areas [sum, largest, smallest] laid along `side`.
double Worst(double sum, double largest, double smallest, double side) {
    // For example, areas 6 and 2 (sum 8) along side 4 give max(16·6/64, 64/(16·2)) = max(1.5, 2) =
    // 2.
    const double side2 = side * side, sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

class Layout {
public:
    Layout(const BreakdownTree& tree, int maxDepth, double minArea, double labelHeight)
        : m_tree(tree), m_maxDepth(maxDepth), m_minArea(minArea), m_labelHeight(labelHeight) {}

    void Place(Node node, Rect rect, int depth) {
        // A node is divided only when it is a folder shallower than maxDepth, its rect reaches
        // minArea and it has lines; otherwise its cell is a leaf.
        const bool divide = !IsFile(node) && depth < m_maxDepth &&
                            rect.width * rect.height >= m_minArea && m_tree.Lines(node) > 0;
        // An index rather than a reference, since the children's push_backs may move the cells.
        const std::size_t index = cells.size();
        cells.push_back({rect, node, depth, !divide});
        if (!divide) return;
        // A label strip at rect.y is taken only below the root and only when the rect is at least
        // three label heights each way.
        if (depth > 0 && m_labelHeight > 0 && rect.height >= 3 * m_labelHeight &&
            rect.width >= 3 * m_labelHeight) {
            cells[index].label = m_labelHeight;
            rect.y += m_labelHeight;
            rect.height -= m_labelHeight;
        }
        std::vector<Item> items;
        // Areas are proportional to lines: a 100×50 rect over 200 lines gives 25 per line, so a
        // child of 120 lines gets 3000.
        const double scale = rect.width * rect.height / static_cast<double>(m_tree.Lines(node));
        for (const Node child : m_tree.Children(node, SortKey::Lines)) {
            if (m_tree.Lines(child) > 0)
                items.push_back({child, static_cast<double>(m_tree.Lines(child)) * scale});
        }
        // Squarify needs areas from largest down: it takes a row's first item as its largest and
        // its last as its smallest.
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return a.area > b.area; });
        // A folder with lines but no child with lines has nothing to lay out, so it becomes a leaf
        // after all.
        if (items.empty()) {
            cells[index].leaf = true;
            return;
        }
        Squarify(items, rect, depth + 1);
    }

    std::vector<TreemapCell> cells;

private:
    // Rows of items along the shorter side of what is left, each grown while that keeps its
    // worst aspect ratio from getting worse (Bruls, Huizing and van Wijk).
    void Squarify(const std::vector<Item>& items, Rect rest, int depth) {
        std::size_t start = 0;
        while (start < items.size()) {
            const bool wide = rest.width >= rest.height;
            const double side = wide ? rest.height : rest.width;
            std::size_t end = start + 1;
            double sum = items[start].area;
            while (end < items.size()) {
                const double grown = sum + items[end].area;
                // Example: in a 10×4 rest with areas 16, 12, 8 and 4, the row [16] scores 1 and
                // [16, 12] about 4.08, so 16 takes a 4×4 square and a 6×4 rest remains.
                if (Worst(grown, items[start].area, items[end].area, side) >
                    Worst(sum, items[start].area, items[end - 1].area, side)) {
                    break;
                }
                sum = grown;
                ++end;
            }
            // The last row takes what is left, so that rounding never leaves a gap.
            const bool last = end == items.size();
            const double thickness = last ? (wide ? rest.width : rest.height) : sum / side;
            double along = wide ? rest.y : rest.x;
            const double stop = wide ? rest.y + rest.height : rest.x + rest.width;
            for (std::size_t i = start; i < end; ++i) {
                // Each cell's length along the side is its share of the row's sum; the row's last
                // cell runs to the edge, absorbing rounding.
                const double length = i + 1 == end ? stop - along : items[i].area / sum * side;
                const Rect cell = wide ? Rect{rest.x, along, thickness, length}
                                       : Rect{along, rest.y, length, thickness};
                along += length;
                Place(items[i].node, cell, depth);
            }
            if (wide) {
                rest.x += thickness;
                rest.width = std::max(0.0, rest.width - thickness);
            } else {
                rest.y += thickness;
                rest.height = std::max(0.0, rest.height - thickness);
            }
            start = end;
        }
    }

    const BreakdownTree& m_tree;
    int m_maxDepth;
    double m_minArea;
    double m_labelHeight;
};

}  // namespace

std::vector<TreemapCell> LayoutTreemap(const BreakdownTree& tree, Node folder, Rect bounds,
                                       int maxDepth, double minArea, double labelHeight) {
    Layout layout(tree, maxDepth, minArea, labelHeight);
    if (tree.Lines(folder) > 0 && bounds.width > 0 && bounds.height > 0)
        layout.Place(folder, bounds, 0);
    return std::move(layout.cells);
}

// Rects are half-open, so a point on a shared edge falls in one cell; of the cells holding the
// point the deepest wins, the later on equal depth, and null is returned when none holds it.
const TreemapCell* CellAt(const std::vector<TreemapCell>& cells, double x, double y) {
    const TreemapCell* found = nullptr;
    for (const TreemapCell& cell : cells) {
        const Rect& r = cell.rect;
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height &&
            (found == nullptr || cell.depth >= found->depth)) {
            found = &cell;
        }
    }
    return found;
}

}  // namespace mirrel::breakdown
