#include "BreakdownWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "SaveFile.h"
#include "platform/WideText.h"
#include "report/BreakdownExport.h"
#include "report/Treemap.h"

namespace mirrel::ui {
namespace {

using breakdown::CountBreakdown;
using breakdown::IsFile;
using breakdown::kNoNode;
using breakdown::kRootFolder;
using breakdown::Node;
using breakdown::SortKey;
using breakdown::TreemapCell;
using platform::WideFromNarrow;

constexpr int kTreeId = 1, kMapId = 2, kSummaryId = 3, kHeaderId = 4, kCsvId = 5, kJsonId = 6;
constexpr int kBarWidth = 80;  // a share of 100 %
constexpr double kMinDividedArea = 36;

std::wstring Wide(std::string_view text) { return WideFromNarrow(std::string(text)); }

COLORREF FromHsl(int hue, double saturation, double lightness) {
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double h = hue / 60.0;
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = lightness - c / 2;
    const auto byte = [m](double v) {
        return static_cast<BYTE>(std::clamp((v + m) * 255, 0.0, 255.0));
    };
    return RGB(byte(r), byte(g), byte(b));
}

// The treemap child: lays out the model for its size and zoom, paints with GDI.
struct Treemap {
    std::shared_ptr<const CountBreakdown> breakdown;
    HWND window = nullptr;
    Node zoom = kRootFolder;
    Node selected = kNoNode;
    std::vector<TreemapCell> cells;
    std::unordered_map<Node, int> hue;
    bool stale = true;

    const std::vector<TreemapCell>& Cells() {
        if (!stale) return cells;
        stale = false;
        RECT client;
        GetClientRect(window, &client);
        cells = breakdown::LayoutTreemap(breakdown->tree, zoom,
                                         {0, 0, double(client.right), double(client.bottom)}, 1000,
                                         kMinDividedArea);
        hue.clear();
        for (const TreemapCell& cell : cells) {
            if (cell.depth == 1) hue.emplace(cell.node, static_cast<int>(hue.size() * 137 % 360));
        }
        return cells;
    }
    Node TopOf(Node node) const {
        const auto& tree = breakdown->tree;
        while (node != kNoNode && node != zoom && tree.Parent(node) != zoom)
            node = tree.Parent(node);
        return node;
    }
    void Paint(HDC dc) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        const auto& tree = breakdown->tree;
        for (const TreemapCell& cell : Cells()) {
            RECT r{LONG(cell.rect.x), LONG(cell.rect.y), LONG(cell.rect.x + cell.rect.width),
                   LONG(cell.rect.y + cell.rect.height)};
            if (cell.leaf) {
                const auto h = hue.find(TopOf(cell.node));
                HBRUSH brush = CreateSolidBrush(
                    FromHsl(h != hue.end() ? h->second : 210, 0.5,
                            std::min(0.85, 0.47 + 0.07 * std::max(0, cell.depth - 1))));
                FillRect(dc, &r, brush);
                DeleteObject(brush);
                const std::wstring name = Wide(tree.Name(cell.node));
                SIZE extent;
                GetTextExtentPoint32W(dc, name.c_str(), int(name.size()), &extent);
                if (extent.cx + 6 <= r.right - r.left && metrics.tmHeight + 2 <= r.bottom - r.top) {
                    RECT text = r;
                    text.left += 3;
                    DrawTextW(dc, name.c_str(), int(name.size()), &text,
                              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
                }
            }
            if (cell.depth > 0)
                FrameRect(
                    dc, &r,
                    static_cast<HBRUSH>(GetStockObject(cell.leaf ? WHITE_BRUSH : BLACK_BRUSH)));
            if (cell.node == selected) {
                HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
                for (int i = 0; i < 3; ++i) {
                    FrameRect(dc, &r, brush);
                    InflateRect(&r, -1, -1);
                }
            }
        }
        SelectObject(dc, oldFont);
    }
};

struct Window {
    std::shared_ptr<const CountBreakdown> breakdown;
    ShowMessage showMessage;
    SaveChooser chooser = [](HWND owner, const wchar_t* title, const wchar_t* filter,
                             const wchar_t* extension) {
        return ChooseSaveFile(owner, title, filter, extension);
    };
    HWND window = nullptr, tree = nullptr, map = nullptr, summary = nullptr, header = nullptr;
    HWND csv = nullptr, json = nullptr;
    Treemap treemap;
    SortKey key = SortKey::Lines;
    bool syncing = false;

    // Adds a folder's folders then files, in the sort order, below `item`.
    void InsertChildren(HTREEITEM item, Node folder) {
        const auto& t = breakdown->tree;
        const std::int64_t total = std::max<std::int64_t>(1, t.Lines(kRootFolder));
        for (const Node child : t.Children(folder, key)) {
            Insert(item, child, t.Lines(child), total);
        }
    }
    HTREEITEM Insert(HTREEITEM parent, Node node, std::int64_t lines, std::int64_t total) {
        const auto& t = breakdown->tree;
        wchar_t numbers[96];
        swprintf(numbers, 96, L"    %lld lines, %lld files, %.1f %%", static_cast<long long>(lines),
                 static_cast<long long>(t.Files(node)), 100.0 * double(lines) / double(total));
        const std::wstring text =
            (node == kRootFolder ? Wide(t.Root()) : Wide(t.Name(node))) + numbers;
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        insert.item.lParam = static_cast<LPARAM>(node);
        insert.item.cChildren = IsFile(node) ? 0 : 1;
        return TreeView_InsertItem(tree, &insert);
    }
    // The tree's item of `node`, its folders opened on the way.
    HTREEITEM ItemOf(Node node) {
        std::vector<Node> path;
        for (Node n = node; n != kNoNode; n = breakdown->tree.Parent(n)) path.push_back(n);
        HTREEITEM item = TreeView_GetRoot(tree);
        for (auto step = path.rbegin() + 1; step != path.rend() && item != nullptr; ++step) {
            TreeView_Expand(tree, item, TVE_EXPAND);
            HTREEITEM child = TreeView_GetChild(tree, item);
            for (; child != nullptr; child = TreeView_GetNextSibling(tree, child)) {
                TVITEMW data{};
                data.mask = TVIF_PARAM;
                data.hItem = child;
                TreeView_GetItem(tree, &data);
                if (static_cast<Node>(data.lParam) == *step) break;
            }
            item = child;
        }
        return item;
    }
    // The root open one level, then the folders in `open` (each after its parent), then the
    // selection of `selected`.
    void Fill(const std::vector<Node>& open, Node selected) {
        const auto& t = breakdown->tree;
        syncing = true;
        TreeView_DeleteAllItems(tree);
        HTREEITEM root = Insert(TVI_ROOT, kRootFolder, t.Lines(kRootFolder),
                                std::max<std::int64_t>(1, t.Lines(kRootFolder)));
        TreeView_Expand(tree, root, TVE_EXPAND);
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
    // The open folders, each after its parent.
    void OpenFolders(HTREEITEM item, std::vector<Node>& open) const {
        for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
            if ((TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) continue;
            TVITEMW data{};
            data.mask = TVIF_PARAM;
            data.hItem = item;
            TreeView_GetItem(tree, &data);
            open.push_back(static_cast<Node>(data.lParam));
            OpenFolders(TreeView_GetChild(tree, item), open);
        }
    }
    // Sorts by a header column, keeping the open folders and the selection.
    void SortBy(int column) {
        key = column == kNameColumn    ? SortKey::Name
              : column == kFilesColumn ? SortKey::Files
                                       : SortKey::Lines;
        for (int i = 0; i < Header_GetItemCount(header); ++i) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, i, &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            // Names go up; lines and files go down, largest first.
            if (i == column) item.fmt |= column == kNameColumn ? HDF_SORTUP : HDF_SORTDOWN;
            Header_SetItem(header, i, &item);
        }
        std::vector<Node> open;
        OpenFolders(TreeView_GetRoot(tree), open);
        HTREEITEM selection = TreeView_GetSelection(tree);
        Node selected = kNoNode;
        if (selection != nullptr) {
            TVITEMW data{};
            data.mask = TVIF_PARAM;
            data.hItem = selection;
            TreeView_GetItem(tree, &data);
            selected = static_cast<Node>(data.lParam);
        }
        Fill(open, selected);
    }
    // The share of an item's lines as a bar at the right of its text.
    void DrawShare(HDC dc, HTREEITEM item, Node node) const {
        RECT text;
        if (!TreeView_GetItemRect(tree, item, &text, TRUE)) return;
        const auto& t = breakdown->tree;
        const double share =
            double(t.Lines(node)) / double(std::max<std::int64_t>(1, t.Lines(kRootFolder)));
        RECT bar{text.right + 6, text.top + 3, text.right + 6 + kBarWidth, text.bottom - 3};
        if (bar.bottom <= bar.top) return;
        FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
        bar.right = bar.left + static_cast<LONG>(std::lround(share * kBarWidth));
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    // Writes the table, in the order the tree shows it, where the chooser says.
    void Export(bool asJson) {
        const std::wstring path =
            asJson ? chooser(window, L"Export the breakdown as JSON",
                             L"JSON files (*.json)\0*.json\0All files\0*.*\0", L"json")
                   : chooser(window, L"Export the breakdown as CSV",
                             L"CSV files (*.csv)\0*.csv\0All files\0*.*\0", L"csv");
        if (path.empty()) return;
        const CountBreakdown& count = *breakdown;
        const std::string text =
            asJson ? breakdown::ExportJson(count.tree, key, count.complete, count.failure)
                   : breakdown::ExportCsv(count.tree, key, count.complete, count.failure);
        const std::string error = WriteWholeFile(path, text);
        if (!error.empty() && showMessage)
            showMessage("Could not write " + platform::NarrowFromWide(path) + ": " + error);
    }
    void Layout() {
        RECT client;
        GetClientRect(window, &client);
        const int bottomHeight = 30, buttonWidth = 100, half = client.right * 11 / 20;
        RECT area{4, 4, half - 2, client.bottom - bottomHeight - 4};
        WINDOWPOS position{};
        HDLAYOUT layout{&area, &position};
        Header_Layout(header, &layout);
        SetWindowPos(header, nullptr, position.x, position.y, position.cx, position.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        MoveWindow(tree, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        MoveWindow(map, half + 2, 4, client.right - half - 6, client.bottom - bottomHeight - 8,
                   TRUE);
        const int top = client.bottom - bottomHeight + 2;
        MoveWindow(json, client.right - 4 - buttonWidth, top, buttonWidth, bottomHeight - 6, TRUE);
        MoveWindow(csv, client.right - 8 - 2 * buttonWidth, top, buttonWidth, bottomHeight - 6,
                   TRUE);
        MoveWindow(summary, 6, top + 4, client.right - 2 * buttonWidth - 20, bottomHeight - 8,
                   TRUE);
    }
};

// The object behind a window of ours: handed over by CreateWindowEx, kept in the window's user data
// from WM_NCCREATE on; null for the few messages before that.
template <typename Owner>
Owner* OwnerOf(HWND hWnd, UINT message, LPARAM lParam) {
    if (message != WM_NCCREATE)
        return reinterpret_cast<Owner*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    owner->window = hWnd;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
}

LRESULT CALLBACK TreemapProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* const map = OwnerOf<Treemap>(hWnd, message, lParam);
    if (map == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    const auto notifyParent = [&](Node node) {
        SendMessageW(GetParent(hWnd), WM_APP, 0, static_cast<LPARAM>(node));
    };
    switch (message) {
        case WM_SIZE:
            map->stale = true;
            InvalidateRect(hWnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hWnd, &paint);
            map->Paint(dc);
            EndPaint(hWnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN: {
            SetFocus(hWnd);
            if (const TreemapCell* cell =
                    breakdown::CellAt(map->Cells(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
                map->selected = cell->node;
                InvalidateRect(hWnd, nullptr, FALSE);
                notifyParent(cell->node);
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const TreemapCell* cell =
                breakdown::CellAt(map->Cells(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (cell == nullptr) return 0;
            const Node top = map->TopOf(cell->node);
            if (top != kNoNode && top != map->zoom && !IsFile(top)) {
                map->zoom = top;
                map->stale = true;
                InvalidateRect(hWnd, nullptr, FALSE);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_BACK) {
                const Node parent = map->breakdown->tree.Parent(map->zoom);
                if (parent != kNoNode) {
                    map->zoom = parent;
                    map->stale = true;
                    InvalidateRect(hWnd, nullptr, FALSE);
                }
                return 0;
            }
            break;
        case TMM_GETSELECTED:
            return static_cast<LRESULT>(map->selected);
        case TMM_GETZOOM:
            return static_cast<LRESULT>(map->zoom);
        case TMM_GETCENTER:
            for (const TreemapCell& cell : map->Cells()) {
                if (cell.node == static_cast<Node>(wParam)) {
                    *reinterpret_cast<POINT*>(lParam) = {LONG(cell.rect.x + cell.rect.width / 2),
                                                         LONG(cell.rect.y + cell.rect.height / 2)};
                    return TRUE;
                }
            }
            return FALSE;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK BreakdownProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* const self = OwnerOf<Window>(hWnd, message, lParam);
    if (self == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            const HINSTANCE instance = GetModuleHandleW(nullptr);
            self->tree = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS |
                                             TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                         0, 0, 0, 0, hWnd, reinterpret_cast<HMENU>(kTreeId),
                                         instance, nullptr);
            self->treemap.breakdown = self->breakdown;
            self->map = CreateWindowExW(WS_EX_CLIENTEDGE, kTreemapClass, L"Treemap",
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hWnd,
                                        reinterpret_cast<HMENU>(kMapId), instance, &self->treemap);
            self->summary =
                CreateWindowExW(0, L"STATIC", Wide(self->breakdown->Summary()).c_str(),
                                WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 0, 0, 0, 0,
                                hWnd, reinterpret_cast<HMENU>(kSummaryId), instance, nullptr);
            self->header = CreateWindowExW(
                0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0,
                hWnd, reinterpret_cast<HMENU>(kHeaderId), instance, nullptr);
            const wchar_t* columns[] = {L"Name", L"Lines", L"Files"};
            for (int i = 0; i < 3; ++i) {
                HDITEMW item{};
                item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
                item.pszText = const_cast<wchar_t*>(columns[i]);
                item.cxy = i == kNameColumn ? 200 : 90;
                item.fmt = HDF_STRING | (i == kNameColumn ? HDF_LEFT : HDF_RIGHT);
                Header_InsertItem(self->header, i, &item);
            }
            const auto button = [&](const wchar_t* text, int id) {
                return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                       0, 0, hWnd, reinterpret_cast<HMENU>(INT_PTR(id)), instance,
                                       nullptr);
            };
            self->csv = button(kExportCsvText, kCsvId);
            self->json = button(kExportJsonText, kJsonId);
            const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
            for (HWND child : {self->tree, self->summary, self->header, self->csv, self->json})
                SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            self->SortBy(kLinesColumn);
            return 0;
        }
        case WM_SIZE:
            self->Layout();
            return 0;
        case WM_SETFOCUS:
            SetFocus(self->tree);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED &&
                (LOWORD(wParam) == kCsvId || LOWORD(wParam) == kJsonId)) {
                self->Export(LOWORD(wParam) == kJsonId);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom == self->header &&
                (header->code == HDN_ITEMCLICKW || header->code == HDN_ITEMCLICKA)) {
                self->SortBy(reinterpret_cast<NMHEADERW*>(lParam)->iItem);
                return 0;
            }
            if (header->hwndFrom != self->tree) break;
            if (header->code == NM_CUSTOMDRAW) {
                auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
                switch (draw->nmcd.dwDrawStage) {
                    case CDDS_PREPAINT:
                        return CDRF_NOTIFYITEMDRAW;
                    case CDDS_ITEMPREPAINT:
                        return CDRF_NOTIFYPOSTPAINT;
                    case CDDS_ITEMPOSTPAINT:
                        self->DrawShare(draw->nmcd.hdc,
                                        reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec),
                                        static_cast<Node>(draw->nmcd.lItemlParam));
                        return CDRF_DODEFAULT;
                }
                return CDRF_DODEFAULT;
            }
            if (header->code == TVN_ITEMEXPANDINGW) {
                const auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
                // Each folder's children are made when it is first opened.
                if (change->action == TVE_EXPAND &&
                    TreeView_GetChild(self->tree, change->itemNew.hItem) == nullptr) {
                    self->InsertChildren(change->itemNew.hItem,
                                         static_cast<Node>(change->itemNew.lParam));
                }
                return FALSE;
            }
            if (header->code == TVN_SELCHANGEDW && !self->syncing) {
                const auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
                self->treemap.selected = static_cast<Node>(change->itemNew.lParam);
                InvalidateRect(self->map, nullptr, FALSE);
            }
            break;
        }
        case WM_APP: {  // the map selected a node
            self->syncing = true;
            if (HTREEITEM item = self->ItemOf(static_cast<Node>(lParam))) {
                TreeView_SelectItem(self->tree, item);
                TreeView_EnsureVisible(self->tree, item);
            }
            self->syncing = false;
            return 0;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            delete self;
            return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES;  // the header is a list view's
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
    map.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    map.lpfnWndProc = TreemapProc;
    map.hInstance = GetModuleHandleW(nullptr);
    map.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    map.lpszClassName = kTreemapClass;
    RegisterClassExW(&map);
}

}  // namespace

HWND OpenBreakdownWindow(HWND owner, std::shared_ptr<const CountBreakdown> breakdown,
                         ShowMessage showMessage) {
    RegisterClasses();
    HWND open = FindWindowExW(nullptr, nullptr, kBreakdownClass, nullptr);
    if (open != nullptr) {
        auto* shown = reinterpret_cast<Window*>(GetWindowLongPtrW(open, GWLP_USERDATA));
        if (shown != nullptr && shown->breakdown == breakdown) {
            ShowWindow(open, SW_SHOWNORMAL);
            SetForegroundWindow(open);
            return open;
        }
        DestroyWindow(open);  // an older count's
    }
    auto* window = new Window;
    window->breakdown = breakdown;
    window->showMessage = std::move(showMessage);
    const std::wstring title = L"Breakdown - " + Wide(breakdown->tree.Root());
    HWND created =
        CreateWindowExW(0, kBreakdownClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 960, 600, owner, nullptr, GetModuleHandleW(nullptr), window);
    if (created == nullptr) {
        delete window;
        return nullptr;
    }
    ShowWindow(created, SW_SHOWNORMAL);
    return created;
}

void SetSaveChooser(HWND window, SaveChooser chooser) {
    if (auto* shown = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        shown->chooser = std::move(chooser);
}

}  // namespace mirrel::ui
