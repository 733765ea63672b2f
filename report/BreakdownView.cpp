/*
 * Holds a breakdown window's state over a finished BreakdownTree and works out what the window
 * paints. The constructor marks failed files and the folders above them, and ranks languages when
 * the tree has them; MarkFailure adds the folders named by a failure that ended the count. Every
 * zoom change goes through ZoomTo, which pushes the previous zoom so Back can return to it. Cells
 * lays out the map once per zoom, size and label height and numbers the top folders under the
 * zoom; CellKey and RampColour turn those numbers into fills. The free functions format numbers,
 * shares and colours for the windows and the page.
 */
#include "BreakdownView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BreakdownFigures.h"
#include "engine/languages/LanguageTable.h"
#include "platform/Paths.h"

namespace mirrel::breakdown {
namespace {

// A folder smaller than this many pixels is drawn whole: its files would be specks.
constexpr double kMinDividedArea = 36;
// The depth limit passed to LayoutTreemap with every layout.
constexpr int kMaxDepth = 1000;

}  // namespace

const char* ColumnTitle(int column) {
    static const char* const kTitles[] = {"Name", "Lines",   "Files", "Share",
                                          "Code", "Comment", "Blank"};
    // Titles are indexed by ViewColumn; any other number gets an empty title.
    return column >= 0 && column < kColumnCount ? kTitles[column] : "";
}

SortKey SortKeyOf(int column) {
    switch (column) {
        case kNameColumn:
            return SortKey::Name;
        case kFilesColumn:
            return SortKey::Files;
        case kCodeColumn:
            return SortKey::Code;
        case kCommentColumn:
            return SortKey::Comment;
        case kBlankColumn:
            return SortKey::Blank;
        // The lines and share columns, and any unknown number, sort by lines.
        default:
            return SortKey::Lines;
    }
}

Colour RampColour(int key, int depth) {
    // The key and depth become hue, saturation and lightness, turned to RGB by the usual HSL
    // formulas. Lightness steps with depth: depth 1 gives 0.48, 2 gives 0.59, 3 gives 0.70, and 4
    // gives 0.48 again. Depth 0 is treated as 1.
    static constexpr double kLightness[] = {0.48, 0.59, 0.70};
    // A key below 0 has no saturation and comes out grey; at depth 1 every channel is 0.48 × 255,
    // rounded to 122.
    const double saturation = key < 0 ? 0.0 : 0.55;
    const double lightness = kLightness[std::max(0, depth - 1) % 3];
    // Each key moves the hue on by 137 degrees, so neighbouring keys land far apart. The hue is
    // counted in sixths of the circle, and its whole part picks the case below: key 1 gives 137
    // degrees, which is 2.28, so case 2.
    const double hue = key < 0 ? 0 : (key * 137) % 360 / 60.0;
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double x = c * (1 - std::abs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    // Worked example, key 0 at depth 1: c = 0.96 × 0.55 = 0.528, x = 0 and m = 0.216, giving (190,
    // 55, 55).
    const double m = lightness - c / 2;
    const auto byte = [m](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp((v + m) * 255, 0.0, 255.0)));
    };
    return {byte(r), byte(g), byte(b)};
}

std::string CssColour(Colour colour) {
    // Eight bytes hold '#', six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::string GroupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number < 0 ? -number : number);
    std::string grouped = number < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right. For
        // "1234567" that is at i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string FilesText(std::int64_t files) {
    return GroupedNumber(files) + (files == 1 ? " file" : " files");
}

std::string ShareText(std::int64_t part, std::int64_t whole) {
    char text[32];
    // One decimal and a spaced percent sign; the percentage itself comes from SharePercent.
    std::snprintf(text, sizeof text, "%.1f %%", SharePercent(part, whole));
    return text;
}

BreakdownView::BreakdownView(const BreakdownTree& tree) : m_tree(tree) {
    for (std::size_t i = 0; i < tree.FileCount(); ++i) {
        const Node file = kFileBit | static_cast<Node>(i);
        if (!tree.Failed(file)) continue;
        // Walks up from each failed file and stops at the first node already marked, because its
        // ancestors were marked with it. File nodes keep kFileBit, so they never collide with
        // folder numbers in the set.
        for (Node node = file; node != kNoNode && m_failing.insert(node).second;)
            node = tree.Parent(node);
    }
    if (tree.HasLanguages()) RankLanguages();
}

void BreakdownView::MarkFailure(std::string_view failure) {
    Node deepest = kNoNode;
    std::size_t longest = 0;
    // Every folder's full path is tried as a prefix of the message, and the longest match wins. A
    // match of equal length later in the list replaces an earlier one.
    for (std::size_t i = 0; i < m_tree.FolderCount(); ++i) {
        const Node folder = static_cast<Node>(i);
        const std::string path = FullPath(m_tree, folder);
        if (path.size() < longest || failure.substr(0, path.size()) != path) continue;
        // The whole of a name: "src/a" does not hold "src/ab".
        const char next = failure.size() > path.size() ? failure[path.size()] : ' ';
        if (next != ' ' && !platform::IsPathSeparator(next) &&
            !(path.size() > 0 && platform::IsPathSeparator(path.back()))) {
            continue;
        }
        deepest = folder;
        longest = path.size();
    }
    // With no match, deepest stays kNoNode and nothing is marked.
    for (Node node = deepest; node != kNoNode; node = m_tree.Parent(node)) m_failing.insert(node);
}

bool BreakdownView::ZoomTo(Node node) {
    if (node == kNoNode) return false;
    // A file zooms to its folder. Zooming to the current folder again pushes no history.
    if (IsFile(node)) node = m_tree.Parent(node);
    if (node == m_zoom || node == kNoNode) return false;
    m_history.push_back(m_zoom);
    m_zoom = node;
    return true;
}

// Zooming out goes through ZoomTo, so it is recorded too and Back can undo it.
bool BreakdownView::ZoomOut() { return CanZoomOut() && ZoomTo(m_tree.Parent(m_zoom)); }

bool BreakdownView::Back() {
    if (m_history.empty()) return false;
    // Back pops without pushing, so there is no way forward again.
    m_zoom = m_history.back();
    m_history.pop_back();
    return true;
}

std::vector<Node> BreakdownView::ZoomPath() const {
    std::vector<Node> path;
    for (Node node = m_zoom; node != kNoNode; node = m_tree.Parent(node)) path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

Node BreakdownView::TopUnderZoom(Node node) const {
    // Climbs until the node is the zoom or a child of it; reaching kNoNode means it lies outside.
    // With the zoom on "a", a file in "a/b/c" climbs to "a/b".
    while (node != kNoNode && node != m_zoom && m_tree.Parent(node) != m_zoom)
        node = m_tree.Parent(node);
    return node;
}

Node BreakdownView::ZoomStepToward(Node node) const {
    const Node top = TopUnderZoom(node);
    // A file directly under the zoom has nothing to zoom into.
    return top == kNoNode || top == m_zoom || IsFile(top) ? kNoNode : top;
}

void BreakdownView::SortBy(int column, bool reversed) {
    m_sortColumn = column;
    m_order = {SortKeyOf(column), reversed};
}

void BreakdownView::ClickColumn(int column) {
    // A different column always starts unreversed.
    SortBy(column, column == m_sortColumn ? !m_order.reversed : false);
}

// Names run A to Z unreversed and other keys run largest first. So the arrow points up for Name
// unreversed, and for any other key when reversed.
bool BreakdownView::Ascending() const { return (m_order.key == SortKey::Name) != m_order.reversed; }

void BreakdownView::SetScheme(ColourScheme scheme) {
    m_scheme = scheme;
    // Clearing m_laidOut forces the next Cells call to lay out again.
    m_laidOut = kNoNode;
}

void BreakdownView::RankLanguages() {
    // Each folder's lines per language, summed up the tree.
    std::vector<std::unordered_map<std::uint16_t, std::int64_t>> byFolder(m_tree.FolderCount());
    std::unordered_map<std::uint16_t, std::int64_t> totals;
    for (Node i = 0; i < m_tree.FileCount(); ++i) {
        const Node file = i | kFileBit;
        const std::uint16_t language = m_tree.Language(file);
        if (language == kNoLanguage) continue;
        totals[language] += m_tree.Lines(file);
        // Each file's lines go to every folder above it, the root included, so a folder's map
        // covers every language in its subtree.
        for (Node folder = m_tree.Parent(file); folder != kNoNode; folder = m_tree.Parent(folder))
            byFolder[folder][language] += m_tree.Lines(file);
    }
    const auto largest = [](const std::unordered_map<std::uint16_t, std::int64_t>& lines) {
        std::uint16_t best = kNoLanguage;
        std::int64_t most = -1;
        for (const auto& [language, count] : lines) {
            // The language with the most lines wins, and ties go to the smaller language number.
            // An empty map, meaning a folder with no known languages, gives kNoLanguage.
            if (count > most || (count == most && language < best)) best = language, most = count;
        }
        return best;
    };
    m_folderLanguages.resize(byFolder.size());
    for (std::size_t i = 0; i < byFolder.size(); ++i) m_folderLanguages[i] = largest(byFolder[i]);
    std::vector<std::pair<std::int64_t, std::uint16_t>> ranked;
    // Sorting on negated lines puts the most lines first, with ties going to the smaller number.
    // Keys 0, 1, 2 and so on follow that order.
    for (const auto& [language, lines] : totals) ranked.push_back({-lines, language});
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [lines, language] : ranked)
        m_languageKeys.emplace(language, static_cast<int>(m_languageKeys.size()));
}

std::string BreakdownView::LanguageOf(Node node) const {
    std::uint16_t language = m_tree.Language(node);
    if (!IsFile(node)) {
        language = node < m_folderLanguages.size() ? m_folderLanguages[node] : kNoLanguage;
    }
    return language == kNoLanguage ? std::string() : std::string(LanguageAt(language).name);
}

const std::vector<TreemapCell>& BreakdownView::Cells(double width, double height,
                                                     double labelHeight) {
    if (m_laidOut == m_zoom && width == m_width && height == m_height &&
        labelHeight == m_labelHeight) {
        return m_cells;
    }
    m_laidOut = m_zoom;
    m_width = width;
    m_height = height;
    m_labelHeight = labelHeight;
    m_cells = LayoutTreemap(m_tree, m_zoom, {0, 0, width, height}, kMaxDepth, kMinDividedArea,
                            labelHeight);
    // The top folders by size, so that the largest get the first hues of the ramp.
    m_keys.clear();
    for (const TreemapCell& cell : m_cells) {
        // Only depth-1 cells get keys, numbered in the order the layout lists them. A node listed
        // twice keeps its first key.
        if (cell.depth == 1) m_keys.emplace(cell.node, static_cast<int>(m_keys.size()));
    }
    return m_cells;
}

const TreemapCell* BreakdownView::CellAt(double x, double y) const {
    return breakdown::CellAt(m_cells, x, y);
}

const TreemapCell* BreakdownView::CellOf(Node node) const {
    // A linear search over the last layout.
    for (const TreemapCell& cell : m_cells) {
        if (cell.node == node) return &cell;
    }
    return nullptr;
}

int BreakdownView::CellKey(Node node) const {
    switch (m_scheme) {
        case ColourScheme::TopFolder: {
            const auto found = m_keys.find(TopUnderZoom(node));
            // The zoomed folder itself, and nodes outside the zoom, have no keyed depth-1 ancestor
            // and get -1, which is drawn grey.
            return found != m_keys.end() ? found->second : -1;
        }
        case ColourScheme::Language: {
            // A folder takes the dominant language found by RankLanguages. In a tree without
            // languages, every cell gets -1.
            const std::uint16_t language = IsFile(node) ? m_tree.Language(node)
                                           : node < m_folderLanguages.size()
                                               ? m_folderLanguages[node]
                                               : kNoLanguage;
            const auto found = m_languageKeys.find(language);
            return found != m_languageKeys.end() ? found->second : -1;
        }
    }
    return -1;
}

Colour BreakdownView::CellColour(const TreemapCell& cell) const {
    return RampColour(CellKey(cell.node), cell.depth);
}

std::string BreakdownView::NameOf(Node node) const {
    return node == kRootFolder ? m_tree.Root() : std::string(m_tree.Name(node));
}

std::string BreakdownView::FullPathOf(Node node) const { return FullPath(m_tree, node); }

std::string BreakdownView::Details(Node node) const {
    if (node == kNoNode) return {};
    std::string text =
        node == kRootFolder ? m_tree.Root() : platform::WithSystemSeparators(m_tree.Path(node));
    text += ": " + GroupedNumber(m_tree.Lines(node)) + " lines";
    if (!IsFile(node)) text += ", " + FilesText(m_tree.Files(node));
    if (m_tree.HasSplit()) {
        const LineSplit split = m_tree.Split(node);
        text += " (" + GroupedNumber(split.code) + " code, " + GroupedNumber(split.comment) +
                " comment, " + GroupedNumber(split.blank) + " blank)";
    }
    if (const std::string language = LanguageOf(node); !language.empty()) text += ", " + language;
    const Node parent = m_tree.Parent(node);
    // A node right below the root shows only its share of all, which is the same as its share of
    // the parent. The root shows no share.
    if (parent != kNoNode && parent != kRootFolder) {
        text += ", " + ShareText(m_tree.Lines(node), m_tree.Lines(parent)) + " of " +
                std::string(m_tree.Name(parent));
    }
    if (parent != kNoNode)
        text += ", " + ShareText(m_tree.Lines(node), m_tree.Lines(kRootFolder)) + " of all";
    if (m_tree.Failed(node)) {
        const std::string_view why = m_tree.Failure(node);
        text += why.empty() ? std::string(" (could not be read)")
                            : " (could not be read: " + std::string(why) + ")";
    }
    return text;
}

}  // namespace mirrel::breakdown
