#pragma once
// What a breakdown window shows of a count, without a toolkit, so that the Qt window and the
// Windows window show the same thing the same way: the folder the map is zoomed into and the way
// back, the selected node, the order of the tree's rows (column and direction), the map's colour
// scheme and its cells for a size, and the texts of the details line. Each window keeps one and
// paints from it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BreakdownTree.h"
#include "TreeOrder.h"
#include "Treemap.h"

namespace mirrel::breakdown {

// The tree's columns in the order the windows show them. A column added later (lines of a kind)
// goes before kColumnCount, with its title and its sort key below.
enum ViewColumn : int {
    kNameColumn,
    kLinesColumn,
    kFilesColumn,
    kShareColumn,
    kCodeColumn,
    kCommentColumn,
    kBlankColumn,
    kColumnCount
};

const char* ColumnTitle(int column);
// The key a column sorts by; the share sorts as the lines.
SortKey SortKeyOf(int column);

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};

// The one ramp of the windows and the page: a hue per key (0, 1, 2, ... spread round the circle),
// its lightness stepping with the depth and coming back, so that nested cells stand apart and a
// dark label reads on every one.
Colour RampColour(int key, int depth);
// The colour as CSS writes it, "#rrggbb".
std::string CssColour(Colour colour);

// What a cell's colour says: the folder right below the zoom that holds it, or its language (a
// folder's: the language of most of its lines). Each scheme names a key per cell (CellKey) and
// the ramp does the rest.
enum class ColourScheme { TopFolder, Language };

// "1,234,567".
std::string GroupedNumber(std::int64_t number);
// "1 file", "2 files", "1,000 files".
std::string FilesText(std::int64_t files);
// "12.3 %" of `part` in `whole`; "0.0 %" when the whole is 0.
std::string ShareText(std::int64_t part, std::int64_t whole);

class BreakdownView {
public:
    // Marks the files that could not be read and the folders above them.
    explicit BreakdownView(const BreakdownTree& tree);

    const BreakdownTree& Tree() const { return m_tree; }

    // --- Failures, where they happened.
    // The count ended with `failure`, which names a path first ("<path> could not be listed"):
    // marks the deepest folder of the tree that the path lies in, and the folders above it.
    void MarkFailure(std::string_view failure);
    // A file that could not be read, or a folder holding a failure.
    bool HoldsFailure(Node node) const { return m_failing.count(node) != 0; }

    // --- Where the map is. Every change of zoom can be gone back on.
    Node Zoom() const { return m_zoom; }
    // Shows `node` filling the map (a file's folder for a file). False when nothing changed.
    bool ZoomTo(Node node);
    bool ZoomOut();  // to the zoomed folder's parent
    bool Back();     // to the zoom before the last change
    bool CanZoomOut() const { return m_zoom != kRootFolder; }
    bool CanGoBack() const { return !m_history.empty(); }
    // The folders from the root down to the zoomed one: the parts of the path bar.
    std::vector<Node> ZoomPath() const;
    // The node right below the zoomed folder that holds `node`; the zoomed folder for itself;
    // kNoNode outside it.
    Node TopUnderZoom(Node node) const;
    // Where Enter or a double-click on the map at `node` goes: the folder right below the zoom
    // that holds it; kNoNode when that is a file or outside.
    Node ZoomStepToward(Node node) const;

    // --- The selection, the same in the tree and on the map.
    Node Selected() const { return m_selected; }
    void Select(Node node) { m_selected = node; }

    // --- The tree's order. A click on a column sorts by it, names from A and numbers from the
    // largest; a second click on the same column turns the order round.
    TreeOrder Order() const { return m_order; }
    int SortColumn() const { return m_sortColumn; }
    void SortBy(int column, bool reversed);
    void ClickColumn(int column);
    // Whether the column's arrow points up (values growing down the rows).
    bool Ascending() const;

    // --- The map.
    ColourScheme Scheme() const { return m_scheme; }
    void SetScheme(ColourScheme scheme);
    // The cells of the zoomed folder in a map of `width` by `height`, folders with a strip of
    // `labelHeight` on top for their name where they are large enough; kept until the size, the
    // zoom or the label changes.
    const std::vector<TreemapCell>& Cells(double width, double height, double labelHeight);
    // The cell at (x, y) of the last layout, or null.
    const TreemapCell* CellAt(double x, double y) const;
    // The last layout's cell of `node`, or null.
    const TreemapCell* CellOf(Node node) const;
    // A cell's fill in the current scheme.
    Colour CellColour(const TreemapCell& cell) const;
    // The key of a cell's colour in the current scheme: the top folder's place under the zoom, or
    // the language's place among the tree's, the one of the most lines first; -1 for none.
    int CellKey(Node node) const;
    // A node's language name ("C++"; a folder's: that of most of its lines); "" when not known.
    std::string LanguageOf(Node node) const;

    // --- Texts.
    // The node's name; the counted path for the root.
    std::string NameOf(Node node) const;
    // Its path as the count named it: the root, then the path below it.
    std::string FullPathOf(Node node) const;
    // The details line of a cell: "big/inner: 420 lines, 2 files, 82.4 % of big, 82.4 % of all".
    std::string Details(Node node) const;

private:
    const BreakdownTree& m_tree;
    Node m_zoom = kRootFolder;
    std::vector<Node> m_history;
    Node m_selected = kNoNode;
    TreeOrder m_order;
    int m_sortColumn = kLinesColumn;
    ColourScheme m_scheme = ColourScheme::TopFolder;
    std::vector<TreemapCell> m_cells;
    std::unordered_set<Node> m_failing;
    std::unordered_map<Node, int> m_keys;  // the place of each node right below the zoom
    // With the files' languages: each folder's language, and each language's place.
    void RankLanguages();
    std::vector<std::uint16_t> m_folderLanguages;
    std::unordered_map<std::uint16_t, int> m_languageKeys;
    double m_width = -1, m_height = -1, m_labelHeight = -1;
    Node m_laidOut = kNoNode;
};

}  // namespace mirrel::breakdown
