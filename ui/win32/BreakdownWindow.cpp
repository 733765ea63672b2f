/*
 * Builds the Win32 breakdown window: a tree of folders and files with numbers drawn beside each
 * row, a GDI-painted treemap child, a path bar of zoom steps, a summary line and CSV and JSON
 * exports. One Window, created by OpenBreakdownWindow and kept in the window's user data from
 * WM_NCCREATE to WM_NCDESTROY, owns the BreakdownView that the tree and the map both read and
 * change. Clicks, keys and tree selections go through the view; then Select or Zoomed repaint the
 * map and rebuild the path bar, while the syncing flag keeps the tree's own selection notices from
 * echoing back.
 */
#include "BreakdownWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AccessibleName.h"
#include "SaveFile.h"
#include "platform/WideText.h"
#include "report/BreakdownExport.h"
#include "report/BreakdownView.h"

namespace mirrel::ui {
namespace {

using breakdown::BreakdownView;
using breakdown::CountBreakdown;
using breakdown::IsFile;
using breakdown::kNoNode;
using breakdown::kRootFolder;
using breakdown::Node;
using breakdown::TreemapCell;
using platform::WideFromNarrow;

// The ids of the children made here; WM_COMMAND and WM_NOTIFY tell the controls apart by them and
// by the other ids used below.
constexpr int kTreeId = 1, kMapId = 2, kHeaderId = 4, kCsvId = 5, kJsonId = 6;
constexpr int kColoursWidth = 130;  // the check box "Colour by language"
constexpr int kBarHeight = 26;      // the path bar
constexpr int kBottomHeight = 30;   // the summary and the buttons
constexpr int kDetailsHeight = 18;
constexpr int kButtonWidth = 100;
constexpr int kPartWidth = 200;     // a longer name in the path bar is cut
constexpr int kNarrowestName = 60;  // the name column is never dragged narrower
constexpr int kNarrowest = 720;     // the narrowest window beside the dialog
constexpr COLORREF kShareBar = RGB(170, 200, 240);
constexpr COLORREF kFailureText = RGB(170, 0, 0);

// The breakdown's names and texts are narrow strings, and the wide Win32 calls need them
// converted.
std::wstring Wide(std::string_view text) { return WideFromNarrow(std::string(text)); }

COLORREF ToGdi(breakdown::Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

COLORREF Darker(COLORREF colour) {
    // Each channel goes to four fifths: RGB(200, 100, 50) becomes RGB(160, 80, 40).
    return RGB(GetRValue(colour) * 4 / 5, GetGValue(colour) * 4 / 5, GetBValue(colour) * 4 / 5);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    // The stock DC brush takes its colour from SetDCBrushColor, so no brush is created or freed.
    SetDCBrushColor(dc, colour);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Frame(HDC dc, RECT r, COLORREF colour, int thickness) {
    SetDCBrushColor(dc, colour);
    // One ring per pixel of thickness, each inside the last, stopping when no area is left: a
    // 3-pixel frame on a 4 by 4 cell draws only two rings.
    for (int i = 0; i < thickness && r.right - r.left > 0 && r.bottom - r.top > 0; ++i) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        InflateRect(&r, -1, -1);
    }
}

int TextWidth(HDC dc, const std::wstring& text) {
    // Zeroed, so a failed measurement reads as width 0.
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

// `text` cut in the middle of what follows its first `keep` characters until it fits `width`
// in the control's font; whole when it fits.
std::wstring ShortenToFit(HWND control, const std::wstring& text, std::size_t keep, int width) {
    // Measures in the control's own font, the one it will draw the text with.
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::wstring shown = text;
    if (TextWidth(dc, text) > width) {
        const std::wstring head = text.substr(0, keep), tail = text.substr(keep);
        // The most characters of the tail that fit, its start and end kept.
        std::size_t low = 0, high = tail.size();
        while (low < high) {
            // Rounded up so the search always moves. A trial keeps `middle` characters of the
            // tail, half from its front and the rest from its back: with a 10-character tail and a
            // middle of 5, it keeps the first 2 and the last 3.
            const std::size_t middle = (low + high + 1) / 2;
            const std::wstring trial = head + tail.substr(0, middle / 2) + L"..." +
                                       tail.substr(tail.size() - middle / 2 - middle % 2);
            // low is the most characters known to fit; when none fit, the result is the head and
            // the dots alone.
            if (TextWidth(dc, trial) <= width)
                low = middle;
            else
                high = middle - 1;
        }
        shown =
            head + tail.substr(0, low / 2) + L"..." + tail.substr(tail.size() - low / 2 - low % 2);
    }
    // The control's DC gets its own font back before it is released.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return shown;
}

// Each edge is rounded, not the width, so two cells that meet share the same rounded edge, with no
// gap or overlap.
RECT ToGdi(const breakdown::Rect& r) {
    return {LONG(std::lround(r.x)), LONG(std::lround(r.y)), LONG(std::lround(r.x + r.width)),
            LONG(std::lround(r.y + r.height))};
}

struct Window;

// The treemap child: lays out the view for its size and zoom, paints with GDI.
struct Treemap {
    // The Window the map belongs to, set in the Window's constructor.
    Window* owner = nullptr;
    BreakdownView* view = nullptr;
    HWND window = nullptr;
    // The node under the mouse, kNoNode when there is none; only a change of it updates the
    // details line and the tip.
    Node hovered = kNoNode;
    // The height of a folder's label strip; Create sets it to the font's line plus 2.
    int labelHeight = 16;

    const std::vector<TreemapCell>& Cells() {
        RECT client;
        GetClientRect(window, &client);
        // Every paint and hit test asks through here, so the layout always uses the map's current
        // client size.
        return view->Cells(client.right, client.bottom, labelHeight);
    }
    // Paints into a bitmap first: a hundred thousand cells never flicker.
    void Paint(HDC target) {
        RECT client;
        GetClientRect(window, &client);
        // The bitmap is at least 1 by 1, so a map sized to nothing still gets one.
        const HDC dc = CreateCompatibleDC(target);
        const HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(1, client.right),
                                                      std::max<LONG>(1, client.bottom));
        const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        PaintCells(dc, client);
        // The finished picture reaches the screen in one copy.
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void PaintCells(HDC dc, const RECT& client) {
        // The map answers WM_ERASEBKGND without erasing, so this fill is its background.
        Fill(dc, client, GetSysColor(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // The stock font whose height Create used for labelHeight, so a name fits its strip.
        const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        const auto& cells = Cells();
        // Parents come before their children: a folder's fill stays only in its label strip.
        for (const TreemapCell& cell : cells) {
            RECT r = ToGdi(cell.rect);
            const COLORREF fill = ToGdi(view->CellColour(cell));
            Fill(dc, r, fill);
            // A border in a darker shade, where the cell keeps its colour inside it.
            if (cell.leaf && r.right - r.left >= 4 && r.bottom - r.top >= 4)
                Frame(dc, r, Darker(fill), 1);
            // A file needs its whole height for a name, a folder only its label strip; the shown
            // folder itself, at depth 0, gets none.
            const int strip = cell.leaf ? r.bottom - r.top : static_cast<int>(cell.label);
            if (cell.depth == 0 || strip < metrics.tmHeight) continue;
            const std::wstring name = Wide(view->NameOf(cell.node));
            // A name is left out, not clipped, when it does not fit with 3 pixels to spare on each
            // side.
            if (TextWidth(dc, name) + 6 > r.right - r.left) continue;
            RECT text{r.left + 3, r.top + 1, r.right - 2, r.top + 1 + metrics.tmHeight};
            DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                      DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The folders' outlines over their files, a failure in red, the selection last.
        for (const TreemapCell& cell : cells) {
            const RECT r = ToGdi(cell.rect);
            if (cell.depth == 0 || IsFile(cell.node) || r.right - r.left < 6 ||
                r.bottom - r.top < 6)
                continue;
            // The folders right below the shown one get a 2-pixel frame, deeper ones 1.
            Frame(dc, r, RGB(40, 40, 40), cell.depth == 1 ? 2 : 1);
        }
        for (const TreemapCell& cell : cells) {
            if (cell.depth > 0 && view->HoldsFailure(cell.node))
                Frame(dc, ToGdi(cell.rect), RGB(200, 0, 0), 2);
        }
        if (const TreemapCell* selected = view->CellOf(view->Selected())) {
            RECT r = ToGdi(selected->rect);
            // A small cell gets a frame around it, not a dot.
            if (r.right - r.left < 12 || r.bottom - r.top < 12) InflateRect(&r, 3, 3);
            // An 8 by 20 cell, for example, gets a frame 14 by 26 around it.
            Frame(dc, r, GetSysColor(COLOR_HIGHLIGHT), 3);
        }
        SelectObject(dc, oldFont);
    }
};

// The state behind one breakdown window, from WM_NCCREATE until WM_NCDESTROY deletes it.
struct Window {
    // `shown` is `count` read with the split, or `count` itself.
    Window(std::shared_ptr<const CountBreakdown> count, std::shared_ptr<const CountBreakdown> shown,
           ShowMessage show)
        : counted(std::move(count)),
          breakdown(std::move(shown)),
          showMessage(std::move(show)),
          view(breakdown->tree) {
        // A count that ended early has its failure marked, so HoldsFailure can pick out the nodes
        // to show in red in both the tree and the map.
        if (!breakdown->complete) view.MarkFailure(breakdown->failure);
        // TreemapProc reaches this Window and the view through these pointers.
        treemap.owner = this;
        treemap.view = &view;
    }

    std::shared_ptr<const CountBreakdown> counted;    // the dialog's count
    std::shared_ptr<const CountBreakdown> breakdown;  // what is shown: with the split when read
    ShowMessage showMessage;
    BreakdownView view;
    // Replaceable through SetSaveChooser; ChooseSaveFile by default.
    SaveChooser chooser = [](HWND owner, const wchar_t* title, const wchar_t* filter,
                             const wchar_t* extension, const std::wstring& suggested) {
        return ChooseSaveFile(owner, title, filter, extension, suggested);
    };
    HWND window = nullptr, tree = nullptr, map = nullptr, summary = nullptr, header = nullptr;
    HWND csv = nullptr, json = nullptr, back = nullptr, up = nullptr, details = nullptr;
    HWND tip = nullptr, colours = nullptr;
    std::vector<HWND> parts;  // the path bar's, from the root
    // summaryText is the whole summary, shown shortened in the window but whole in its tip; mapTip
    // holds the hovered cell's details, which the tip asks for.
    std::wstring summaryText, mapTip;
    Treemap treemap;
    // True while this code moves the tree's selection, so TVN_SELCHANGED does not select the node
    // back into the view.
    bool syncing = false;

    // --- The tree.
    void InsertChildren(HTREEITEM item, Node folder) {
        // Children come in the view's current order; a folder's children are inserted only when it
        // is first opened.
        for (const Node child : breakdown::OrderedChildren(breakdown->tree, folder, view.Order())) {
            Insert(item, child);
        }
    }
    HTREEITEM Insert(HTREEITEM parent, Node node) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = LPSTR_TEXTCALLBACKW;  // cut to the name column when shown
        // The node rides in lParam; NodeOfItem and the custom draw read it back.
        insert.item.lParam = static_cast<LPARAM>(node);
        // A folder claims children before any exist, so it gets an expand button; a file gets
        // none.
        insert.item.cChildren = IsFile(node) ? 0 : 1;
        return TreeView_InsertItem(tree, &insert);
    }
    Node NodeOfItem(HTREEITEM item) const {
        TVITEMW data{};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        TreeView_GetItem(tree, &data);
        return static_cast<Node>(data.lParam);
    }
    // The tree's item of `node`, its folders opened on the way.
    HTREEITEM ItemOf(Node node) {
        std::vector<Node> path;
        // The node and its ancestors up to the root, whose parent is kNoNode, the node first.
        for (Node n = node; n != kNoNode; n = breakdown->tree.Parent(n)) path.push_back(n);
        HTREEITEM item = TreeView_GetRoot(tree);
        // Skips the root, the tree's top item, and walks down: each folder is opened so that its
        // children exist, then searched for the next step; a step not found gives null.
        for (auto step = path.rbegin() + 1; step != path.rend() && item != nullptr; ++step) {
            TreeView_Expand(tree, item, TVE_EXPAND);
            HTREEITEM child = TreeView_GetChild(tree, item);
            while (child != nullptr && NodeOfItem(child) != *step)
                child = TreeView_GetNextSibling(tree, child);
            item = child;
        }
        return item;
    }
    // The root open one level, then the folders in `open` (each after its parent), then the
    // selection.
    void FillTree(const std::vector<Node>& open, Node selected) {
        // The selections made while rebuilding are not the user's.
        syncing = true;
        TreeView_DeleteAllItems(tree);
        HTREEITEM root = Insert(TVI_ROOT, kRootFolder);
        TreeView_Expand(tree, root, TVE_EXPAND);
        // open lists each folder after its parent, as OpenFolders collects them.
        for (const Node node : open) {
            if (HTREEITEM item = ItemOf(node)) TreeView_Expand(tree, item, TVE_EXPAND);
        }
        if (selected != kNoNode) {
            if (HTREEITEM item = ItemOf(selected)) {
                TreeView_SelectItem(tree, item);
                TreeView_EnsureVisible(tree, item);
            }
        }
        syncing = false;
    }
    void OpenFolders(HTREEITEM item, std::vector<Node>& open) const {
        for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
            // A closed folder and everything in it are skipped; an open one is recorded before its
            // open children.
            if ((TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) continue;
            open.push_back(NodeOfItem(item));
            OpenFolders(TreeView_GetChild(tree, item), open);
        }
    }
    // Sorts by a header column as a click does, keeping the open folders and the selection.
    void ClickColumn(int column) {
        // The items were inserted in the old order, so the tree is made again in the new one.
        view.ClickColumn(column);
        ShowSortArrow();
        std::vector<Node> open;
        OpenFolders(TreeView_GetRoot(tree), open);
        HTREEITEM selection = TreeView_GetSelection(tree);
        FillTree(open, selection != nullptr ? NodeOfItem(selection) : kNoNode);
    }
    void ShowSortArrow() {
        for (int i = 0; i < Header_GetItemCount(header); ++i) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, i, &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            // Only the sorted column shows an arrow, pointing by the view's direction.
            if (i == view.SortColumn()) item.fmt |= view.Ascending() ? HDF_SORTUP : HDF_SORTDOWN;
            Header_SetItem(header, i, &item);
        }
    }
    // A row's name as the tree shows it: cut in the middle to the name column, so that it never
    // runs into the numbers.
    void NameText(NMTVDISPINFOW& info) const {
        // Nothing to do when the tree asks for no text or gives no room for it.
        if ((info.item.mask & TVIF_TEXT) == 0 || info.item.cchTextMax <= 0) return;
        const Node node = static_cast<Node>(info.item.lParam);
        RECT column{};
        Header_GetItemRect(header, kNameColumn, &column);
        // Depth plus one indents come off the column: with an indent of 19 and a Depth of 2, 57
        // pixels.
        const int indent = TreeView_GetIndent(tree) * (breakdown->tree.Depth(node) + 1);
        // Never less than 24 pixels, so even a squeezed column shows a few characters.
        const std::wstring shown =
            ShortenToFit(tree, Wide(view.NameOf(node)), 0,
                         std::max(24, int(column.right - column.left) - indent - 8));
        // At most cchTextMax - 1 characters, so the closing null always fits.
        const std::size_t size =
            std::min(shown.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
        std::copy_n(shown.begin(), size, info.item.pszText);
        info.item.pszText[size] = L'\0';
    }
    // The numbers of an item in the header's columns.
    void DrawColumns(HDC dc, const RECT& row, Node node) const {
        const auto& t = breakdown->tree;
        // The root's lines, against which each share is taken.
        const std::int64_t total = t.Lines(kRootFolder);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, view.HoldsFailure(node) ? kFailureText : GetSysColor(COLOR_WINDOWTEXT));
        // From the first number column on; the tree draws the name itself.
        for (int column = kLinesColumn; column < breakdown::kColumnCount; ++column) {
            RECT cell{};
            Header_GetItemRect(header, column, &cell);
            cell.top = row.top;
            cell.bottom = row.bottom;
            // The cell is cleared first, so a number drawn again never lands on the last one.
            Fill(dc, cell, GetSysColor(COLOR_WINDOW));
            std::string text;
            if (column == kLinesColumn) text = breakdown::GroupedNumber(t.Lines(node));
            if (column == kFilesColumn) text = breakdown::GroupedNumber(t.Files(node));
            if (column == kShareColumn) {
                // The bar left of the number, as long as the share of the room it has.
                const int room = int(cell.right - cell.left) - TextWidth(dc, L"100.0 %") - 12;
                // The bar's room is the cell less the widest share text and 12 pixels: a 100-pixel
                // cell with a 45-pixel text leaves 43, so a 50 % share gets a 22-pixel bar. An
                // empty count, with a total of 0, gets no bar.
                const double share =
                    total > 0 ? static_cast<double>(t.Lines(node)) / static_cast<double>(total) : 0;
                RECT bar{cell.left + 2, cell.top + 3, 0, cell.bottom - 3};
                bar.right = bar.left + static_cast<LONG>(std::lround(share * std::max(0, room)));
                Fill(dc, bar, kShareBar);
                text = breakdown::ShareText(t.Lines(node), total);
            }
            // Without the split the kind columns stay blank, and they are zero wide as well.
            if (column >= kCodeColumn && t.HasSplit())
                text = breakdown::GroupedNumber(t.KindLines(node, breakdown::SortKeyOf(column)));
            const std::wstring wide = Wide(text);
            // A 4-pixel margin before the right edge.
            cell.right -= 4;
            DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &cell,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }

    // --- The map and where it is.
    void Zoomed() {
        // No erase: the map paints all of itself.
        InvalidateRect(map, nullptr, FALSE);
        ShowPath();
        // The path bar was made anew and has to be placed.
        Layout();
    }
    // fromMap says the tree must follow; a selection that came from the tree needs no echo back.
    void Select(Node node, bool fromMap) {
        view.Select(node);
        InvalidateRect(map, nullptr, FALSE);
        // The map reads out its selected cell as its value.
        SetWindowTextW(map, Wide(view.Details(node)).c_str());
        // With kNoNode, the details line shows the new selection.
        ShowDetails(kNoNode);
        if (!fromMap) return;
        // The tree's own notice of this selection is ignored.
        syncing = true;
        if (HTREEITEM item = ItemOf(node)) {
            TreeView_SelectItem(tree, item);
            TreeView_EnsureVisible(tree, item);
        }
        syncing = false;
    }
    void ShowDetails(Node node) {
        // The cell under the mouse, else the selection, else the shown folder.
        if (node == kNoNode) node = view.Selected();
        if (node == kNoNode) node = view.Zoom();
        SetWindowTextW(details, Wide(view.Details(node)).c_str());
    }
    void ShowPath() {
        // The old parts go; each zoom makes the bar again from the view's path.
        for (HWND part : parts) DestroyWindow(part);
        parts.clear();
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        const std::vector<Node> path = view.ZoomPath();
        // Each part goes after the last in z-order, starting after Up, so Tab reaches the parts in
        // order.
        HWND previous = up;
        for (std::size_t i = 0; i < path.size(); ++i) {
            // " >" separates the parts and is left off the last.
            const std::wstring name =
                Wide(view.NameOf(path[i])) + (i + 1 < path.size() ? L" >" : L"");
            // Part i has the id kFirstPathId + i, which WM_COMMAND turns back into ZoomPath()[i].
            HWND part = CreateWindowExW(
                0, L"BUTTON", name.c_str(), WS_CHILD | WS_TABSTOP | BS_FLAT, 0, 0, 0, 0, window,
                reinterpret_cast<HMENU>(INT_PTR(kFirstPathId + i)), instance, nullptr);
            SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            SetWindowPos(part, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // Subclassed for the window's keys, like the other controls.
            Subclass(part);
            parts.push_back(part);
            previous = part;
        }
        // Back and Up are grey when the view has nowhere to go.
        EnableWindow(back, view.CanGoBack());
        EnableWindow(up, view.CanZoomOut());
    }
    void Subclass(HWND control);

    // --- Exports.
    void Export(bool asJson) {
        // NAME-lines.csv in the folder that was counted (beside a counted file).
        std::wstring root = Wide(breakdown->tree.Root());
        while (root.size() > 3 && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
        // With the trailing separators gone (a three-character drive root keeps its own), the
        // attributes tell a counted folder from a file.
        const DWORD attributes = GetFileAttributesW(root.c_str());
        const std::size_t split = root.find_last_of(L"\\/");
        std::wstring name = split == std::wstring::npos ? root : root.substr(split + 1);
        std::wstring folder = root;
        // A root that is not an existing folder, a counted file for example, puts the export in
        // its parent folder; a root without separators leaves no folder.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            folder = split == std::wstring::npos ? std::wstring() : root.substr(0, split);
        // A drive root leaves an empty name, and the file is then called breakdown-lines.csv or
        // breakdown-lines.json.
        name.erase(std::remove(name.begin(), name.end(), L':'), name.end());
        if (name.empty()) name = L"breakdown";
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        const std::wstring suggested = folder + name + (asJson ? L"-lines.json" : L"-lines.csv");
        const std::wstring path =
            asJson ? chooser(window, L"Export the breakdown as JSON",
                             L"JSON files (*.json)\0*.json\0All files\0*.*\0", L"json", suggested)
                   : chooser(window, L"Export the breakdown as CSV",
                             L"CSV files (*.csv)\0*.csv\0All files\0*.*\0", L"csv", suggested);
        // An empty path from the chooser writes nothing.
        if (path.empty()) return;
        const CountBreakdown& count = *breakdown;
        // Written in the view's order, with whether the count was complete and how it failed.
        const std::string text =
            asJson ? breakdown::ExportJson(count.tree, view.Order(), count.complete, count.failure)
                   : breakdown::ExportCsv(count.tree, view.Order(), count.complete, count.failure);
        const std::string error = WriteWholeFile(path, text);
        // The error is shown only when a message callback was given.
        if (!error.empty() && showMessage)
            showMessage("Could not write " + platform::NarrowFromWide(path) + ": " + error);
    }

    void Layout() {
        RECT client;
        GetClientRect(window, &client);
        // The tree side takes 11/20 of the width: a 960-pixel client splits at 528.
        const int half = client.right * 11 / 20, edge = GetSystemMetrics(SM_CXEDGE);
        const int top = 4 + kBarHeight + 2, bottom = client.bottom - kBottomHeight;
        // The path bar: Back, Up, then the parts, the last ones kept when they do not all fit.
        MoveWindow(back, 4, 4, 50, kBarHeight - 2, TRUE);
        MoveWindow(up, 58, 4, 40, kBarHeight - 2, TRUE);
        const HDC dc = GetDC(window);
        const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        std::vector<int> widths;
        int total = 0;
        for (HWND part : parts) {
            wchar_t text[1024] = {};
            GetWindowTextW(part, text, 1024);
            // A part is its text plus 14 pixels, at most kPartWidth.
            widths.push_back(std::min(kPartWidth, TextWidth(dc, text) + 14));
            total += widths.back();
        }
        SelectObject(dc, oldFont);
        ReleaseDC(window, dc);
        // Leading parts are hidden until the rest fit in the client width less 110, and the last
        // part always stays: in a 600-pixel client, parts of 200, 200 and 150 lose the first.
        std::size_t first = 0;
        while (first + 1 < parts.size() && total > client.right - 110) total -= widths[first++];
        // Right of Up, which ends at 98.
        int x = 104;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // SW_SHOWNA shows a part without activating it.
            ShowWindow(parts[i], i >= first ? SW_SHOWNA : SW_HIDE);
            if (i < first) continue;
            MoveWindow(parts[i], x, 4, widths[i], kBarHeight - 2, TRUE);
            x += widths[i];
        }
        // The header over the tree's client area, so that its columns line up with the rows.
        RECT area{4 + edge, top, half - 2 - edge, bottom - 4};
        // edge keeps the header inside the tree's sunken border.
        WINDOWPOS position{};
        HDLAYOUT layout{&area, &position};
        // Header_Layout puts the header's place and height into position and moves area.top below
        // it.
        Header_Layout(header, &layout);
        SetWindowPos(header, nullptr, position.x, position.y, position.cx, position.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // The name takes what the numbers leave, so that they stay in sight.
        int numbers = 0;
        for (int column = kLinesColumn; column < Header_GetItemCount(header); ++column) {
            RECT item{};
            Header_GetItemRect(header, column, &item);
            numbers += item.right - item.left;
        }
        HDITEMW name{};
        name.mask = HDI_WIDTH;
        // A 500-pixel header with 330 pixels of number columns leaves the name 166.
        name.cxy = std::max(kNarrowestName, position.cx - numbers - 4);
        Header_SetItem(header, kNameColumn, &name);
        // area.top is now below the header, so the rows start under it.
        MoveWindow(tree, 4, area.top, half - 6, area.bottom - area.top, TRUE);
        // The map fills the right side above the details line.
        MoveWindow(map, half + 2, top, client.right - half - 6, bottom - top - kDetailsHeight - 6,
                   TRUE);
        MoveWindow(details, half + 4, bottom - kDetailsHeight - 2, client.right - half - 8,
                   kDetailsHeight - 2, TRUE);
        const int row = bottom + 2;
        MoveWindow(json, client.right - 4 - kButtonWidth, row, kButtonWidth, kBottomHeight - 6,
                   TRUE);
        MoveWindow(csv, client.right - 8 - 2 * kButtonWidth, row, kButtonWidth, kBottomHeight - 6,
                   TRUE);
        MoveWindow(colours, client.right - 12 - 2 * kButtonWidth - kColoursWidth, row,
                   kColoursWidth, kBottomHeight - 6, TRUE);
        // The summary gets what the check box and the two buttons leave.
        const int summaryWidth =
            std::max(0, int(client.right) - 2 * kButtonWidth - kColoursWidth - 24);
        MoveWindow(summary, 6, row + 4, summaryWidth, kBottomHeight - 8, TRUE);
        // "Failed:" stays; the reason is cut to fit, the whole of it on hover.
        const std::size_t failed = summaryText.find(L": Failed: ");
        SetWindowTextW(summary,
                       ShortenToFit(summary, summaryText,
                                    failed == std::wstring::npos ? 0 : failed + 10, summaryWidth)
                           .c_str());
        // Everything at its new place is painted now, the strips a larger window uncovers too.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    // The keys of every control of the window; true when taken.
    bool Key(HWND control, UINT message, WPARAM key) {
        // Alt counts as held for any WM_SYSKEYDOWN, or when the key reads as down.
        const bool alt = message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000) != 0;
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        // Only key presses are taken; other messages go on.
        if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
        switch (key) {
            case VK_TAB: {
                const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                // Tab is moved by hand among the WS_TABSTOP controls, since every control here
                // asks for all keys.
                if (HWND next = GetNextDlgTabItem(window, control, shift)) SetFocus(next);
                return true;
            }
            case VK_ESCAPE:
                DestroyWindow(window);
                return true;
            case 'W':
                if (!ctrl) return false;
                DestroyWindow(window);
                return true;
            case VK_BACK:
                // Backspace zooms out from any control, the tree included.
                if (view.ZoomOut()) Zoomed();
                return true;
            case VK_UP:
                if (!alt) return false;
                if (view.ZoomOut()) Zoomed();
                return true;
            case VK_LEFT:
                if (!alt) return false;
                if (view.Back()) Zoomed();
                return true;
            case VK_RETURN:
                // Enter zooms into the tree's selected row, steps the map one level down, or
                // clicks a button.
                if (control == tree) {
                    if (HTREEITEM item = TreeView_GetSelection(tree);
                        item && view.ZoomTo(NodeOfItem(item)))
                        Zoomed();
                } else if (control == map) {
                    if (view.ZoomTo(view.ZoomStepToward(view.Selected()))) Zoomed();
                } else {
                    SendMessageW(control, BM_CLICK, 0, 0);
                }
                // Enter is taken even when nothing zooms.
                return true;
        }
        return false;
    }
};

LRESULT CALLBACK KeysProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
    auto* self = reinterpret_cast<Window*>(data);
    switch (message) {
        case WM_GETDLGCODE:
            // Every key reaches the control, Tab, Enter and Esc too, so Key can see them.
            return DLGC_WANTALLKEYS | DefSubclassProc(hWnd, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // A taken key ends here; any other goes on to the control.
            if (self->Key(hWnd, message, wParam)) return 0;
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // The characters of the keys taken above, so that no control beeps at them.
            if (wParam == L'\t' || wParam == L'\r' || wParam == L'\b' || wParam == 27 ||
                wParam == 23)
                return 0;
            break;
        case WM_NCDESTROY:
            // The subclass ends with the control.
            RemoveWindowSubclass(hWnd, KeysProc, 0);
            break;
    }
    return DefSubclassProc(hWnd, message, wParam, lParam);
}

void Window::Subclass(HWND control) {
    // The Window is the reference data; every control uses subclass id 0.
    SetWindowSubclass(control, KeysProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// The object behind a window of ours: handed over by CreateWindowEx, kept in the window's user data
// from WM_NCCREATE on; null for the few messages before that.
template <typename Owner>
Owner* OwnerOf(HWND hWnd, UINT message, LPARAM lParam) {
    // After WM_NCCREATE the pointer is read back from the user data, which is zero before it is
    // set.
    if (message != WM_NCCREATE)
        return reinterpret_cast<Owner*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set here, so owner->window is known before CreateWindowExW returns.
    owner->window = hWnd;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
}

LRESULT CALLBACK TreemapProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* const map = OwnerOf<Treemap>(hWnd, message, lParam);
    // The messages that come before WM_NCCREATE have no owner yet.
    if (map == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    Window& owner = *map->owner;
    BreakdownView& view = *map->view;
    const auto cellAt = [&](LPARAM point) {
        map->Cells();
        return view.CellAt(GET_X_LPARAM(point), GET_Y_LPARAM(point));
    };
    switch (message) {
        case WM_SIZE:
            // Only repaints; the layout follows the new size when Cells is next asked.
            InvalidateRect(hWnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hWnd, &paint);
            map->Paint(dc);
            EndPaint(hWnd, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            // Paints into the DC the sender passes in wParam.
            map->Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            // Nonzero counts the background as erased; Paint covers all of it.
            return 1;
        case WM_LBUTTONDOWN:
            // Focus first, so Enter and the other keys go to the map after a click.
            SetFocus(hWnd);
            if (const TreemapCell* cell = cellAt(lParam)) owner.Select(cell->node, true);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (const TreemapCell* cell = cellAt(lParam)) {
                if (view.ZoomTo(view.ZoomStepToward(cell->node))) owner.Zoomed();
            }
            return 0;
        case WM_MOUSEMOVE: {
            const TreemapCell* cell = cellAt(lParam);
            const Node node = cell != nullptr ? cell->node : kNoNode;
            if (node != map->hovered) {
                map->hovered = node;
                owner.ShowDetails(node);
                owner.mapTip = Wide(view.Details(node));
                // The tip is redrawn and asks again for its text, now the new mapTip.
                SendMessageW(owner.tip, TTM_UPDATE, 0, 0);
                TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, hWnd, 0};
                // Asks for one WM_MOUSELEAVE when the mouse goes, asked again at each change of
                // cell.
                TrackMouseEvent(&leave);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            map->hovered = kNoNode;
            // The details fall back to the selection or the shown folder.
            owner.ShowDetails(kNoNode);
            return 0;
        case TMM_GETSELECTED:
            // The TMM_ messages let code outside the map ask for its selection, its zoom and a
            // node's cell centre.
            return static_cast<LRESULT>(view.Selected());
        case TMM_GETZOOM:
            return static_cast<LRESULT>(view.Zoom());
        case TMM_GETCENTER: {
            map->Cells();
            const TreemapCell* cell = view.CellOf(static_cast<Node>(wParam));
            // FALSE when the node has no cell at this size and zoom; otherwise the centre goes
            // into the POINT at lParam.
            if (cell == nullptr) return FALSE;
            *reinterpret_cast<POINT*>(lParam) = {LONG(cell->rect.x + cell->rect.width / 2),
                                                 LONG(cell->rect.y + cell->rect.height / 2)};
            return TRUE;
        }
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

HWND AddTool(HWND tip, HWND window, HWND control, const wchar_t* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // uId is the control's handle, so the whole control is the tool, and the tip watches the
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return tip;
}

void Create(Window& self, HWND hWnd) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto child = [&](DWORD exStyle, const wchar_t* type, const wchar_t* text, DWORD style,
                           int id, void* data = nullptr) {
        return CreateWindowExW(exStyle, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hWnd,
                               reinterpret_cast<HMENU>(INT_PTR(id)), instance, data);
    };
    // Made in the order Tab goes: the path bar, the tree, the map, the buttons.
    self.back = child(0, L"BUTTON", L"Back", WS_TABSTOP, kBackId);
    self.up = child(0, L"BUTTON", L"Up", WS_TABSTOP, kUpId);
    self.header = child(0, WC_HEADERW, L"", HDS_BUTTONS | HDS_HORZ | HDS_FULLDRAG, kHeaderId);
    self.tree = child(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                      WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS | TVS_NOHSCROLL,
                      kTreeId);
    // &self.treemap arrives as lpCreateParams, which ties the map window to it in OwnerOf.
    self.map = child(WS_EX_CLIENTEDGE, kTreemapClass, L"", WS_TABSTOP, kMapId, &self.treemap);
    // The map by language once the files' languages are known, by folder otherwise.
    self.colours = child(0, L"BUTTON", kColoursText, WS_TABSTOP | BS_AUTOCHECKBOX, kColoursId);
    // Grey when the tree has no languages.
    EnableWindow(self.colours, self.breakdown->tree.HasLanguages());
    self.details =
        child(0, L"STATIC", L"", SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, kDetailsId);
    self.summaryText = Wide(self.breakdown->Summary());
    // SS_NOTIFY makes the static take mouse messages, which its tooltip needs in order to show.
    self.summary = child(0, L"STATIC", self.summaryText.c_str(),
                         SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_NOTIFY, kSummaryId);
    self.csv = child(0, L"BUTTON", kExportCsvText, WS_TABSTOP, kCsvId);
    self.json = child(0, L"BUTTON", kExportJsonText, WS_TABSTOP, kJsonId);
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND control : {self.back, self.up, self.tree, self.summary, self.details, self.header,
                         self.colours, self.csv, self.json})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The controls that Tab reaches get the window's keys.
    for (HWND control :
         {self.back, self.up, self.tree, self.map, self.colours, self.csv, self.json})
        self.Subclass(control);
    // The map's accessible name stays "Treemap", while its text, which Select sets to the
    // selection's details, is read as its value.
    SetAccessibleName(self.map, L"Treemap", true);
    const HDC dc = GetDC(hWnd);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hWnd, dc);
    self.treemap.labelHeight = metrics.tmHeight + 2;

    // The width of a number column in pixels: share gets 100, files and the kinds 52, the others
    // 70.
    const int digits = 70;
    for (int column = 0; column < breakdown::kColumnCount; ++column) {
        const std::wstring title = Wide(breakdown::ColumnTitle(column));
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = const_cast<wchar_t*>(title.c_str());
        // The lines by kind take no room when the breakdown was not read with them.
        const bool shown = column < kCodeColumn || self.breakdown->tree.HasSplit();
        item.cxy = !shown                                            ? 0
                   : column == kNameColumn                           ? 220
                   : column == kShareColumn                          ? digits + 30
                   : column == kFilesColumn || column >= kCodeColumn ? digits * 3 / 4
                                                                     : digits;
        item.fmt = HDF_STRING | (column == kNameColumn ? HDF_LEFT : HDF_RIGHT);
        Header_InsertItem(self.header, column, &item);
    }

    // The whole summary and the map's cell under the mouse on hover.
    self.tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd,
                               nullptr, instance, nullptr);
    // Tips wider than 600 pixels wrap, so a long summary shows on several lines.
    SendMessageW(self.tip, TTM_SETMAXTIPWIDTH, 0, 600);
    // The summary's tip shows the whole text; the map's asks through TTN_GETDISPINFO each time.
    AddTool(self.tip, hWnd, self.summary, self.summaryText.c_str());
    AddTool(self.tip, hWnd, self.map, LPSTR_TEXTCALLBACKW);

    // The first state: the sort arrow, the root open, the path bar, and the shown folder's
    // details.
    self.ShowSortArrow();
    self.FillTree({}, kNoNode);
    self.ShowPath();
    self.ShowDetails(kNoNode);
}

LRESULT CALLBACK BreakdownProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* const self = OwnerOf<Window>(hWnd, message, lParam);
    if (self == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            // The Window was tied to the window at WM_NCCREATE, so Create can fill it in.
            Create(*self, hWnd);
            return 0;
        case WM_SIZE:
            self->Layout();
            return 0;
        case WM_SETFOCUS:
            // Focus given to the window goes on to the tree.
            SetFocus(self->tree);
            return 0;
        case WM_COMMAND: {
            // Only button clicks are handled; other commands go to the default.
            if (HIWORD(wParam) != BN_CLICKED) break;
            const int id = LOWORD(wParam);
            if (id == kCsvId || id == kJsonId) {
                self->Export(id == kJsonId);
            } else if (id == kColoursId) {
                const bool byLanguage =
                    SendMessageW(self->colours, BM_GETCHECK, 0, 0) == BST_CHECKED;
                self->view.SetScheme(byLanguage ? breakdown::ColourScheme::Language
                                                : breakdown::ColourScheme::TopFolder);
                // Only the map's colours change; the tree is left as it is.
                InvalidateRect(self->map, nullptr, FALSE);
            } else if (id == kBackId) {
                if (self->view.Back()) self->Zoomed();
            } else if (id == kUpId) {
                if (self->view.ZoomOut()) self->Zoomed();
            } else if (id >= kFirstPathId) {
                const std::vector<Node> path = self->view.ZoomPath();
                // A part beyond the current path changes nothing.
                const std::size_t part = static_cast<std::size_t>(id - kFirstPathId);
                // The path bar is made again once this click is over: its button goes with it.
                if (part < path.size() && self->view.ZoomTo(path[part]))
                    PostMessageW(hWnd, WM_APP + 1, 0, 0);
            } else {
                break;
            }
            return 0;
        }
        case WM_APP + 1:  // the path bar after a click on one of its parts
            self->Zoomed();
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == TTN_GETDISPINFOW && header->hwndFrom == self->tip) {
                // mapTip lives in the Window, so the pointer stays valid after the return.
                reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText =
                    const_cast<wchar_t*>(self->mapTip.c_str());
                return 0;
            }
            if (header->hwndFrom == self->header) {
                const auto* change = reinterpret_cast<NMHEADERW*>(lParam);
                switch (header->code) {
                    case HDN_ITEMCLICKW:
                    case HDN_ITEMCLICKA:
                        // A header click sorts and rebuilds the tree, keeping what was open.
                        self->ClickColumn(change->iItem);
                        return 0;
                    case HDN_ITEMCHANGINGW:
                    case HDN_ITEMCHANGINGA:
                        // A name column too narrow to read is refused.
                        // The lines by kind stay out of sight without the split.
                        if (change->iItem >= kCodeColumn && !self->breakdown->tree.HasSplit())
                            return TRUE;
                        // TRUE refuses the change, here for a name width below kNarrowestName; a
                        // change without a width, or to another column, goes ahead.
                        return change->iItem == kNameColumn && change->pitem != nullptr &&
                               (change->pitem->mask & HDI_WIDTH) != 0 &&
                               change->pitem->cxy < kNarrowestName;
                    case HDN_ITEMCHANGEDW:
                    case HDN_ITEMCHANGEDA:
                        // The numbers are drawn again at the header's new edges.
                        InvalidateRect(self->tree, nullptr, TRUE);
                        return 0;
                }
                break;
            }
            if (header->hwndFrom != self->tree) break;
            switch (header->code) {
                case NM_CUSTOMDRAW: {
                    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
                    switch (draw->nmcd.dwDrawStage) {
                        case CDDS_PREPAINT:
                            // Asks for the item-level notices below.
                            return CDRF_NOTIFYITEMDRAW;
                        case CDDS_ITEMPREPAINT:
                            // A row holding the failure is written in red, unless it is selected,
                            // when the selection's colours stay.
                            if (self->view.HoldsFailure(
                                    static_cast<Node>(draw->nmcd.lItemlParam)) &&
                                (draw->nmcd.uItemState & CDIS_SELECTED) == 0)
                                draw->clrText = kFailureText;
                            // Asks for the post-paint notice, where the numbers are drawn over the
                            // row.
                            return CDRF_NOTIFYPOSTPAINT;
                        case CDDS_ITEMPOSTPAINT:
                            self->DrawColumns(draw->nmcd.hdc, draw->nmcd.rc,
                                              static_cast<Node>(draw->nmcd.lItemlParam));
                            return CDRF_DODEFAULT;
                    }
                    return CDRF_DODEFAULT;
                }
                case NM_DBLCLK: {
                    // Zooms; the row stays open or closed as it was.
                    TVHITTESTINFO hit{};
                    // NM_DBLCLK carries no point, so the cursor is read and made client-relative.
                    GetCursorPos(&hit.pt);
                    ScreenToClient(self->tree, &hit.pt);
                    HTREEITEM item = TreeView_HitTest(self->tree, &hit);
                    // A double-click beside the text zooms into the selected row instead.
                    if (item == nullptr || (hit.flags & TVHT_ONITEM) == 0)
                        item = TreeView_GetSelection(self->tree);
                    if (item != nullptr && self->view.ZoomTo(self->NodeOfItem(item)))
                        self->Zoomed();
                    // TRUE stops the tree's own double-click, which would open or close the row.
                    return TRUE;
                }
                case TVN_GETDISPINFOW:
                    self->NameText(*reinterpret_cast<NMTVDISPINFOW*>(lParam));
                    return 0;
                case TVN_ITEMEXPANDINGW: {
                    const auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
                    // Each folder's children are made when it is first opened.
                    if (change->action == TVE_EXPAND &&
                        TreeView_GetChild(self->tree, change->itemNew.hItem) == nullptr) {
                        // Only the first opening inserts; later ones find the children already
                        // made.
                        self->InsertChildren(change->itemNew.hItem,
                                             static_cast<Node>(change->itemNew.lParam));
                    }
                    // FALSE lets the folder open.
                    return FALSE;
                }
                case TVN_SELCHANGEDW:
                    // A change the user made moves the view's selection and the map.
                    if (!self->syncing) {
                        const auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
                        self->Select(static_cast<Node>(change->itemNew.lParam), false);
                    }
                    break;
            }
            break;
        }
        case WM_NCDESTROY:
            // Cleared before the delete, so a later read of the user data finds zero, not a
            // deleted Window.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            delete self;
            return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void RegisterClasses() {
    // Once per process; the classes stay registered.
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // Tree view classes for the tree, list view classes for the header, bar classes for the
    // tooltip.
    controls.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = BreakdownProc;
    window.hInstance = GetModuleHandleW(nullptr);
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window.lpszClassName = kBreakdownClass;
    RegisterClassExW(&window);
    WNDCLASSEXW map{};
    map.cbSize = sizeof map;
    // Double-clicks reach TreemapProc only with CS_DBLCLKS; the redraw styles repaint the whole
    // map on a resize.
    map.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    map.lpfnWndProc = TreemapProc;
    map.hInstance = GetModuleHandleW(nullptr);
    map.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    map.lpszClassName = kTreemapClass;
    RegisterClassExW(&map);
}

// Where a window of `size` opened from `owner` goes: beside it, right or left where the work area
// has room, narrower to fit a side with room enough, over it only when neither side has; always
// within the work area.
RECT BesideOwner(HWND owner, SIZE size) {
    RECT beside{};
    GetWindowRect(owner, &beside);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    // Never larger than the work area.
    size.cx = std::min<LONG>(size.cx, work.right - work.left);
    size.cy = std::min<LONG>(size.cy, work.bottom - work.top);
    const LONG roomRight = work.right - beside.right, roomLeft = beside.left - work.left;
    LONG x;
    // A side is taken when it has room for the window or for kNarrowest, whichever is smaller, and
    // the window then narrows to that room: 960 wanted with 800 to the right opens there 800 wide.
    if (roomRight >= std::min<LONG>(size.cx, kNarrowest)) {
        size.cx = std::min(size.cx, roomRight);
        x = beside.right;
    } else if (roomLeft >= std::min<LONG>(size.cx, kNarrowest)) {
        size.cx = std::min(size.cx, roomLeft);
        x = beside.left - size.cx;
    } else {
        // When neither side has room, the window goes over the owner, against the work area's edge
        // on the roomier side.
        x = roomRight >= roomLeft ? work.right - size.cx : work.left;
    }
    // Level with the owner's top, moved up only as far as the bottom needs, never above the work
    // area.
    const LONG y =
        std::clamp<LONG>(beside.top, work.top, std::max(work.top, work.bottom - size.cy));
    return {x, y, x + size.cx, y + size.cy};
}

}  // namespace

namespace {

// The breakdown with each file's lines by kind and its language, read once more as the window
// opens, under the wait cursor; Esc stops the reading, and the window shows the plain breakdown.
std::shared_ptr<const CountBreakdown> WithSplitRead(
    const std::shared_ptr<const CountBreakdown>& breakdown) {
    const HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    GetAsyncKeyState(VK_ESCAPE);  // forgets a press from before
    std::size_t read = 0;
    auto split = breakdown::WithSplit(*breakdown, [&] {
        // Only every 64th call looks at the key; true stops the reading.
        return ++read % 64 == 0 && (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    });
    SetCursor(old);
    // A null result leaves the window with the plain breakdown.
    return split != nullptr ? split : breakdown;
}

}  // namespace

HWND OpenBreakdownWindow(HWND owner, std::shared_ptr<const CountBreakdown> breakdown,
                         ShowMessage showMessage) {
    RegisterClasses();
    // Only one breakdown window is kept: an open one is found by its class.
    HWND open = FindWindowExW(nullptr, nullptr, kBreakdownClass, nullptr);
    if (open != nullptr) {
        auto* shown = reinterpret_cast<Window*>(GetWindowLongPtrW(open, GWLP_USERDATA));
        // For the same count object, that window is brought forward instead of a new one being
        // made.
        if (shown != nullptr && shown->counted == breakdown) {
            ShowWindow(open, SW_SHOWNORMAL);
            SetForegroundWindow(open);
            return open;
        }
        DestroyWindow(open);  // an older count's
    }
    // The Window goes to CreateWindowExW as the create parameter; the window keeps it from
    // WM_NCCREATE on.
    auto* window = new Window(breakdown, WithSplitRead(breakdown), std::move(showMessage));
    const std::wstring title = L"Breakdown - " + Wide(breakdown->tree.Root());
    RECT place{CW_USEDEFAULT, CW_USEDEFAULT, 960, 600};  // left, top, width, height
    if (owner != nullptr) {
        place = BesideOwner(owner, {960, 600});
        // BesideOwner gives edges, but CreateWindowExW takes a width and a height.
        place.right -= place.left;
        place.bottom -= place.top;
    }
    // Children clipped out of the window's own painting: a larger window never paints over them.
    HWND created = CreateWindowExW(
        0, kBreakdownClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left,
        place.top, place.right, place.bottom, owner, nullptr, GetModuleHandleW(nullptr), window);
    if (created == nullptr) {
        delete window;
        return nullptr;
    }
    ShowWindow(created, SW_SHOWNORMAL);
    return created;
}

void SetSaveChooser(HWND window, SaveChooser chooser) {
    // A window with no Window in its user data is left alone.
    if (auto* shown = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        shown->chooser = std::move(chooser);
}

}  // namespace mirrel::ui
