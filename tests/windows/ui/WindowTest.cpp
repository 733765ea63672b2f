// The Windows dialog in this process, under Wine and Xvfb: made from its template, run modally,
// and driven with the messages a user's actions send. What it shows is read the way other programs
// read it: tooltips, accessible objects, the cursor.
#include <gtest/gtest.h>

// clang-format off
#include "platform/win32/WindowsHeaders.h"
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES
// clang-format on

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "presenter/LastBreakdown.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "resource.h"
#include "tests/windows/WindowsTree.h"
#include "ui/win32/BreakdownWindow.h"
#include "ui/win32/MirrelDlg.h"

namespace {

using mirrel::platform::NarrowFromWide;
using mirrel::platform::WideFromNarrow;

class RecordingShell : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view text) override { messages.emplace_back(text); }
    void ShowHelp() override {}
    std::vector<std::string> messages;
};

std::wstring Text(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

// Runs `body` from inside the dialog's modal loop, then ends the dialog as Quit does.
void WhileShown(CMirrelDlg& dlg, std::function<void(HWND dialog)> body) {
    static std::function<void()> pending;
    pending = [&dlg, &body] {
        const HWND dialog = dlg.GetSafeHwnd();
        body(dialog);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        pending();
    });
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
}

// Drops `path` on the dialog as the shell does.
void Drop(HWND dialog, const std::string& path) {
    const std::wstring wide = WideFromNarrow(path);
    const std::size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), wide.c_str(),
                (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);  // it frees the drop
}

// Chooses the project type and presses Start; returns when the count has ended.
void Count(HWND dialog, int type) {
    SendDlgItemMessageW(dialog, IDC_PROJECT_TYPE, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// Lets the window's own timers and painting run for a while.
void Pump(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

HWND TooltipOwnedBy(HWND dialog) {
    struct Search {
        HWND owner, found;
    } search{dialog, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring_view(name) == TOOLTIPS_CLASSW &&
                GetWindow(window, GW_OWNER) == s->owner) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text the tooltip `tip` of `owner` gives for its tool `control`.
std::wstring TooltipText(HWND tip, HWND owner, HWND control) {
    wchar_t buffer[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = buffer;
    SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return buffer;
}

struct Accessible {
    std::wstring name, value;
};

Accessible ReadAccessible(HWND control) {
    IAccessible* accessible = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(found)) return {L"(no accessible object: " + std::to_wstring(found) + L")", {}};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    Accessible read;
    BSTR text = nullptr;
    if (accessible->get_accName(self, &text) == S_OK && text != nullptr) read.name = text;
    SysFreeString(text);
    text = nullptr;
    if (accessible->get_accValue(self, &text) == S_OK && text != nullptr) read.value = text;
    SysFreeString(text);
    accessible->Release();
    return read;
}

class WindowTest : public ::testing::Test {
protected:
    RecordingShell shell;
    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob job{counter};
    CMirrelDlg dlg{shell, job};
    mirrel::testing::TempTree tree;
};

// "Failed!" says why on hover: the bar keeps its own style, and a tooltip of the dialog's holds
// the reason for the bar.
TEST_F(WindowTest, FailedShowsItsReasonInATooltipOverTheBar) {
    WhileShown(dlg, [&](HWND dialog) {
        const std::string gone = tree.Dir("gone");
        Drop(dialog, gone);
        RemoveDirectoryW(WideFromNarrow(gone).c_str());
        Count(dialog, 1);
        const HWND bar = GetDlgItem(dialog, IDC_STATUSBAR);
        ASSERT_EQ(Text(bar), L"Failed!");
        EXPECT_EQ(GetWindowLongW(bar, GWL_STYLE) & (SBARS_TOOLTIPS | SBARS_SIZEGRIP), 0);

        const HWND tip = TooltipOwnedBy(dialog);
        ASSERT_NE(tip, nullptr) << "no tooltip for the status bar";
        const std::string reason = NarrowFromWide(TooltipText(tip, dialog, bar));
        EXPECT_EQ(reason.rfind(gone + " could not be listed", 0), 0u) << reason;

        // The mouse comes to rest over the bar: the tip comes up.
        RECT area;
        GetWindowRect(bar, &area);
        const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        SetCursorPos(middle.x, middle.y);
        POINT client = middle;
        ScreenToClient(bar, &client);
        SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        for (int i = 0; i < 30 && !IsWindowVisible(tip); ++i) Pump(100);
        EXPECT_TRUE(IsWindowVisible(tip));
    });
    EXPECT_TRUE(shell.messages.empty());
}

// The path box, "..." and the total are read out by name; what they show stays.
TEST_F(WindowTest, ControlsHaveAccessibleNames) {
    tree.File("a.cpp", "1\r\n2\r\n3\r\n");
    WhileShown(dlg, [&](HWND dialog) {
        Drop(dialog, tree.Root());
        Count(dialog, 1);
        ASSERT_EQ(Text(GetDlgItem(dialog, IDC_TOTAL)), L"3");

        const Accessible path = ReadAccessible(GetDlgItem(dialog, IDC_PATH));
        EXPECT_EQ(path.name, L"Directory");
        const Accessible browse = ReadAccessible(GetDlgItem(dialog, IDC_BROWSE));
        EXPECT_EQ(browse.name, L"Browse for a directory");
        EXPECT_EQ(Text(GetDlgItem(dialog, IDC_BROWSE)), L"...");
        const Accessible total = ReadAccessible(GetDlgItem(dialog, IDC_TOTAL));
        EXPECT_EQ(total.name, L"Total");
        EXPECT_EQ(total.value, L"3");
        EXPECT_EQ(Text(GetDlgItem(dialog, IDC_PATH)), WideFromNarrow(tree.Root()));
    });
}

// While a count runs the window still takes Quit: the cursor is the arrow with the small
// hourglass, not the hourglass alone; afterwards the arrow.
TEST_F(WindowTest, BusyCursorIsTheBackgroundWorkArrow) {
    for (int i = 0; i < 5; ++i) tree.File("f" + std::to_string(i) + ".cpp", "x\n");
    static HWND hooked;
    static std::vector<HCURSOR> seen;
    seen.clear();
    const HHOOK hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
            if (code == HC_ACTION && call->hwnd == hooked && call->message == UM_COUNTPROGRESS) {
                seen.push_back(GetCursor());
                // The system asks the window for its cursor as the mouse moves over it.
                SendMessageW(hooked, WM_SETCURSOR, reinterpret_cast<WPARAM>(hooked),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                seen.push_back(GetCursor());
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    HCURSOR after = nullptr;
    WhileShown(dlg, [&](HWND dialog) {
        hooked = dialog;
        Drop(dialog, tree.Root());
        Count(dialog, 1);
        after = GetCursor();
    });
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(seen.size(), 12u);  // two looks at each of five file reports and "Complete!"
    EXPECT_EQ(std::count(seen.begin(), seen.end(), LoadCursorW(nullptr, IDC_APPSTARTING)), 12);
    EXPECT_EQ(after, LoadCursorW(nullptr, IDC_ARROW));
}

// The tree view's item text and node.
std::wstring ItemText(HWND treeView, HTREEITEM item) {
    wchar_t buffer[512] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = buffer;
    data.cchTextMax = 512;
    TreeView_GetItem(treeView, &data);
    return buffer;
}
LPARAM ItemNode(HWND treeView, HTREEITEM item) {
    TVITEMW data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    TreeView_GetItem(treeView, &data);
    return data.lParam;
}
bool BreakdownItemGreyed(HWND dialog) {
    const HMENU system = GetSystemMenu(dialog, FALSE);
    SendMessageW(dialog, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
    return (GetMenuState(system, mirrel::ui::kBreakdownCommand, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The breakdown opens from the system menu once a count has ended: the folders then the files by
// lines beside the treemap; a click on the map selects in the tree, a double-click zooms into a
// folder, Backspace goes back up; Ctrl+B opens it too.
TEST_F(WindowTest, BreakdownOpensFromTheSystemMenuAfterACount) {
    tree.File("big/a.cpp", "1\n2\n3\n4\n5\n6\n7\n8\n");
    tree.File("big/in/b.h", "1\n2\n");
    tree.File("c.cpp", "1\n");
    WhileShown(dlg, [&](HWND dialog) {
        using mirrel::ui::kBreakdownCommand;
        EXPECT_TRUE(BreakdownItemGreyed(dialog));
        SendMessageW(dialog, WM_SYSCOMMAND, kBreakdownCommand, 0);
        EXPECT_EQ(FindWindowW(mirrel::ui::kBreakdownClass, nullptr), nullptr);

        Drop(dialog, tree.Root());
        Count(dialog, 1);
        EXPECT_FALSE(BreakdownItemGreyed(dialog));
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // room on its right
        SendMessageW(dialog, WM_SYSCOMMAND, kBreakdownCommand, 0);
        const HWND window = FindWindowW(mirrel::ui::kBreakdownClass, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(GetWindow(window, GW_OWNER), dialog);
        EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME, 0);  // resizable
        EXPECT_EQ(Text(GetDlgItem(window, mirrel::ui::kSummaryId)),
                  L"3 files, 11 lines, C++ || C: Complete!");
        // Beside the dialog, not over it.
        RECT dialogArea, windowArea, overlap;
        GetWindowRect(dialog, &dialogArea);
        GetWindowRect(window, &windowArea);
        EXPECT_FALSE(IntersectRect(&overlap, &dialogArea, &windowArea));

        const HWND treeView = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
        const HWND map = FindWindowExW(window, nullptr, mirrel::ui::kTreemapClass, nullptr);
        ASSERT_NE(treeView, nullptr);
        ASSERT_NE(map, nullptr);
        const HTREEITEM root = TreeView_GetRoot(treeView);
        EXPECT_NE(TreeView_GetItemState(treeView, root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        const HTREEITEM big = TreeView_GetChild(treeView, root);
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(ItemText(treeView, big), L"big");
        const HTREEITEM c = TreeView_GetNextSibling(treeView, big);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ItemText(treeView, c), L"c.cpp");
        EXPECT_EQ(TreeView_GetChild(treeView, big), nullptr);  // made when first opened

        // Selecting in the tree selects on the map, and a click on the map in the tree.
        TreeView_SelectItem(treeView, c);
        EXPECT_EQ(SendMessageW(map, mirrel::ui::TMM_GETSELECTED, 0, 0), ItemNode(treeView, c));
        TreeView_Expand(treeView, big, TVE_EXPAND);
        const HTREEITEM a = TreeView_GetChild(treeView, big);
        ASSERT_NE(a, nullptr);
        const HTREEITEM in = a;  // folders first: "in", then "a.cpp"
        EXPECT_EQ(ItemText(treeView, in), L"in");
        const HTREEITEM aCpp = TreeView_GetNextSibling(treeView, in);
        POINT center{};
        ASSERT_TRUE(SendMessageW(map, mirrel::ui::TMM_GETCENTER,
                                 static_cast<WPARAM>(ItemNode(treeView, aCpp)),
                                 reinterpret_cast<LPARAM>(&center)));
        SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center.x, center.y));
        EXPECT_EQ(TreeView_GetSelection(treeView), aCpp);

        // A double-click on a file inside "big" zooms into "big"; Backspace goes back up.
        SendMessageW(map, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(center.x, center.y));
        EXPECT_EQ(SendMessageW(map, mirrel::ui::TMM_GETZOOM, 0, 0), ItemNode(treeView, big));
        SendMessageW(map, WM_KEYDOWN, VK_BACK, 0);
        EXPECT_EQ(SendMessageW(map, mirrel::ui::TMM_GETZOOM, 0, 0), 0);

        // Ctrl+B in the dialog, as its modal loop sees it, brings the window back.
        DestroyWindow(window);
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        MSG press{GetDlgItem(dialog, IDOK), WM_KEYDOWN, 'B', 0, 0, {}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &press));
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        for (int i = 0; i < 50 && FindWindowW(mirrel::ui::kBreakdownClass, nullptr) == nullptr; ++i)
            Pump(20);  // the posted command opens it
        EXPECT_NE(FindWindowW(mirrel::ui::kBreakdownClass, nullptr), nullptr);
    });
}

// The names of a tree view's items below `parent`.
std::vector<std::wstring> ChildNames(HWND treeView, HTREEITEM parent) {
    std::vector<std::wstring> names;
    for (HTREEITEM item = TreeView_GetChild(treeView, parent); item != nullptr;
         item = TreeView_GetNextSibling(treeView, item)) {
        names.push_back(ItemText(treeView, item));
    }
    return names;
}
HTREEITEM ChildNamed(HWND treeView, HTREEITEM parent, std::wstring_view name) {
    for (HTREEITEM item = TreeView_GetChild(treeView, parent); item != nullptr;
         item = TreeView_GetNextSibling(treeView, item)) {
        if (ItemText(treeView, item) == name) return item;
    }
    return nullptr;
}
// A click on a header column, as the mouse gives it.
void ClickColumn(HWND header, int column) {
    RECT area{};
    Header_GetItemRect(header, column, &area);
    const LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(header, WM_LBUTTONUP, 0, middle);
}
// The tree as it paints itself into a bitmap, and the width of a row's share bar (its light blue
// on the row's middle line in the share column).
struct Painted {
    HWND treeView, header;
    std::vector<COLORREF> pixels;
    int width = 0;

    Painted(HWND tree, HWND columns) : treeView(tree), header(columns) {
        RECT client;
        GetClientRect(treeView, &client);
        width = client.right;
        const HDC screen = GetDC(treeView);
        const HDC dc = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(treeView, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
        pixels.resize(static_cast<std::size_t>(client.right) * client.bottom);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels[y * width + x] = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(treeView, screen);
    }
    int ShareBarWidth(HTREEITEM item) const {
        RECT row, column;
        if (!TreeView_GetItemRect(treeView, item, &row, FALSE)) return -1;
        Header_GetItemRect(header, mirrel::ui::kShareColumn, &column);
        int bar = 0;
        for (int x = column.left; x < column.right; ++x)
            bar += pixels[(row.top + row.bottom) / 2 * width + x] == RGB(170, 200, 240);
        return bar;
    }
};

std::string ReadAll(const std::string& path) {
    const HANDLE file = CreateFileW(WideFromNarrow(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// A click on a header column re-sorts the tree (open folders and the selection kept); each item
// carries a bar of its share; the table exports in the shown order to the chosen file, and a file
// that cannot be written is said through the dialog's message box.
TEST_F(WindowTest, BreakdownSortsByColumnDrawsSharesAndExports) {
    tree.File("p/big.cpp", "1\n2\n3\n4\n5\n");
    for (const char* name : {"q/1.h", "q/2.h", "q/3.h", "a.cpp"}) tree.File(name, "1\n");
    tree.File("b.cpp", "1\n2\n3\n");
    WhileShown(dlg, [&](HWND dialog) {
        Drop(dialog, tree.Root());
        Count(dialog, 1);
        SendMessageW(dialog, WM_SYSCOMMAND, mirrel::ui::kBreakdownCommand, 0);
        const HWND window = FindWindowW(mirrel::ui::kBreakdownClass, nullptr);
        ASSERT_NE(window, nullptr);
        const HWND treeView = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
        const HWND header = FindWindowExW(window, nullptr, WC_HEADERW, nullptr);
        ASSERT_NE(header, nullptr);
        HTREEITEM root = TreeView_GetRoot(treeView);

        // Folders first, then files; each group by the clicked column.
        using Names = std::vector<std::wstring>;
        EXPECT_EQ(ChildNames(treeView, root), (Names{L"p", L"q", L"b.cpp", L"a.cpp"}));
        TreeView_Expand(treeView, ChildNamed(treeView, root, L"q"), TVE_EXPAND);
        TreeView_SelectItem(treeView, ChildNamed(treeView, root, L"b.cpp"));
        ClickColumn(header, mirrel::ui::kFilesColumn);
        root = TreeView_GetRoot(treeView);
        EXPECT_EQ(ChildNames(treeView, root),
                  (Names{L"q", L"p", L"b.cpp", L"a.cpp"}));  // ties by lines
        const HTREEITEM q = ChildNamed(treeView, root, L"q");
        EXPECT_NE(TreeView_GetItemState(treeView, q, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_EQ(ChildNames(treeView, q), (Names{L"1.h", L"2.h", L"3.h"}));
        EXPECT_EQ(TreeView_GetSelection(treeView), ChildNamed(treeView, root, L"b.cpp"));
        ClickColumn(header, mirrel::ui::kNameColumn);
        root = TreeView_GetRoot(treeView);
        EXPECT_EQ(ChildNames(treeView, root), (Names{L"p", L"q", L"a.cpp", L"b.cpp"}));

        // 5 of 12 lines and 1 of 12 of the root's whole bar.
        const Painted painted(treeView, header);
        const int whole = painted.ShareBarWidth(root);
        EXPECT_GT(whole, 20);
        EXPECT_NEAR(painted.ShareBarWidth(ChildNamed(treeView, root, L"p")), whole * 5 / 12, 1);
        EXPECT_NEAR(painted.ShareBarWidth(ChildNamed(treeView, root, L"a.cpp")), whole / 12, 1);

        std::wstring answer;
        std::vector<std::wstring> asked;  // the extension of each question
        std::wstring suggested;
        mirrel::ui::SetSaveChooser(
            window, [&](HWND owner, const wchar_t*, const wchar_t*, const wchar_t* extension,
                        const std::wstring& offered) {
                EXPECT_EQ(owner, window);
                asked.emplace_back(extension);
                suggested = offered;
                return answer;
            });
        const auto press = [&](const wchar_t* text) {
            SendMessageW(FindWindowExW(window, nullptr, L"BUTTON", text), BM_CLICK, 0, 0);
        };
        const std::string csv = tree.Path("out.csv"), json = tree.Path("out.json");
        answer = WideFromNarrow(csv);
        press(mirrel::ui::kExportCsvText);
        // NAME-lines.csv in the counted folder; paths with the system's separator.
        const std::string name = tree.Root().substr(tree.Root().find_last_of("\\/") + 1);
        EXPECT_EQ(NarrowFromWide(suggested), tree.Root() + "\\" + name + "-lines.csv");
        EXPECT_EQ(ReadAll(csv),
                  "kind,path,lines,files,message,code,comment,blank,language\r\n"
                  "dir,.,12,6,,12,0,0,\r\n"
                  "dir,p,5,1,,5,0,0,\r\n"
                  "file,p\\big.cpp,5,1,,5,0,0,C++\r\n"
                  "dir,q,3,3,,3,0,0,\r\n"
                  "file,q\\1.h,1,1,,1,0,0,C Header\r\n"
                  "file,q\\2.h,1,1,,1,0,0,C Header\r\n"
                  "file,q\\3.h,1,1,,1,0,0,C Header\r\n"
                  "file,a.cpp,1,1,,1,0,0,C++\r\n"
                  "file,b.cpp,3,1,,3,0,0,C++\r\n"
                  "complete,,12,6,,12,0,0,\r\n");
        // A second click turns the order round: the fewest lines first.
        ClickColumn(header, mirrel::ui::kLinesColumn);
        ClickColumn(header, mirrel::ui::kLinesColumn);
        press(mirrel::ui::kExportCsvText);
        const std::string fewest = ReadAll(csv);
        EXPECT_LT(fewest.find("dir,q,"), fewest.find("dir,p,")) << fewest;
        EXPECT_LT(fewest.find("file,a.cpp,"), fewest.find("file,b.cpp,")) << fewest;
        ClickColumn(header, mirrel::ui::kLinesColumn);
        answer = WideFromNarrow(json);
        press(mirrel::ui::kExportJsonText);
        const std::string written = ReadAll(json);
        EXPECT_EQ(written.rfind("{\"root\":", 0), 0u) << written;
        const std::size_t totals = written.find("\"lines\":12,");
        ASSERT_NE(totals, std::string::npos) << written;
        EXPECT_EQ(written.substr(totals),
                  "\"lines\":12,\"files\":6,\"code\":12,\"comment\":0,\"blank\":0,\"entries\":[\n"
                  "{\"kind\":\"dir\",\"path\":\".\",\"lines\":12,\"code\":12,\"comment\":0,"
                  "\"blank\":0,\"files\":6},\n"
                  "{\"kind\":\"dir\",\"path\":\"p\",\"lines\":5,\"code\":5,\"comment\":0,\"blank\":"
                  "0,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"p\\\\big.cpp\",\"lines\":5,\"code\":5,\"comment\":"
                  "0,\"blank\":0,\"files\":1,\"language\":\"C++\"},\n"
                  "{\"kind\":\"dir\",\"path\":\"q\",\"lines\":3,\"code\":3,\"comment\":0,\"blank\":"
                  "0,\"files\":3},\n"
                  "{\"kind\":\"file\",\"path\":\"q\\\\1.h\",\"lines\":1,\"code\":1,\"comment\":0,"
                  "\"blank\":0,\"files\":1,\"language\":\"C Header\"},\n"
                  "{\"kind\":\"file\",\"path\":\"q\\\\2.h\",\"lines\":1,\"code\":1,\"comment\":0,"
                  "\"blank\":0,\"files\":1,\"language\":\"C Header\"},\n"
                  "{\"kind\":\"file\",\"path\":\"q\\\\3.h\",\"lines\":1,\"code\":1,\"comment\":0,"
                  "\"blank\":0,\"files\":1,\"language\":\"C Header\"},\n"
                  "{\"kind\":\"file\",\"path\":\"b.cpp\",\"lines\":3,\"code\":3,\"comment\":0,"
                  "\"blank\":0,\"files\":1,\"language\":\"C++\"},\n"
                  "{\"kind\":\"file\",\"path\":\"a.cpp\",\"lines\":1,\"code\":1,\"comment\":0,"
                  "\"blank\":0,\"files\":1,\"language\":\"C++\"}\n"
                  "],\"complete\":true}\n");
        EXPECT_EQ(asked, (std::vector<std::wstring>{L"csv", L"csv", L"json"}));
        EXPECT_TRUE(shell.messages.empty());

        // Cancelled: nothing written, nothing said. Unwritable: said once, naming the file.
        answer.clear();
        press(mirrel::ui::kExportCsvText);
        EXPECT_TRUE(shell.messages.empty());
        const std::string nowhere = tree.Path("no such folder/out.csv");
        answer = WideFromNarrow(nowhere);
        press(mirrel::ui::kExportCsvText);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].rfind("Could not write " + nowhere + ": ", 0), 0u)
            << shell.messages[0];
        DestroyWindow(window);
    });
}

// A breakdown as a count of `files` files in folders of a hundred makes it, ended as told.
std::shared_ptr<const mirrel::breakdown::CountBreakdown> MadeBreakdown(int files,
                                                                       std::string failure = {}) {
    mirrel::breakdown::LastBreakdown last;
    last.Begin("C:\\big", 1);
    for (int i = 0; i < files; ++i) {
        last.Add("C:\\big\\d" + std::to_string(i / 100) + "\\f" + std::to_string(i) + ".cpp",
                 1 + (i * 7919) % 50, false);
    }
    last.End(failure.empty(), failure);
    return last.Last();
}

// The pixels of a window's client area as they stand on the screen, row by row.
std::vector<COLORREF> ScreenPixels(HWND window, int& width, int& height) {
    RECT client;
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    const HDC source = GetDC(window);
    const HDC dc = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * height);
    GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    for (COLORREF& pixel : pixels) pixel &= 0xFFFFFF;
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, source);
    return pixels;
}

// The number of distinct colours a control shows: 1 for a blank strip.
std::size_t ColoursOf(HWND control) {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels = ScreenPixels(control, width, height);
    std::sort(pixels.begin(), pixels.end());
    return static_cast<std::size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

// The window reads the lines by kind and the languages as it opens: three more columns, and the
// map coloured by language on request. A breakdown whose files cannot be read again keeps them out
// of sight, and its map by folder.
TEST_F(WindowTest, BreakdownShowsTheSplitAndColoursByLanguage) {
    tree.File("x/a.cpp", "// one\nint a;\n\n");
    tree.File("y/b.cpp", "int b;\n");
    WhileShown(dlg, [&](HWND dialog) {
        Drop(dialog, tree.Root());
        Count(dialog, 1);
        SendMessageW(dialog, WM_SYSCOMMAND, mirrel::ui::kBreakdownCommand, 0);
        const HWND window = FindWindowW(mirrel::ui::kBreakdownClass, nullptr);
        ASSERT_NE(window, nullptr);
        const HWND header = FindWindowExW(window, nullptr, WC_HEADERW, nullptr);
        ASSERT_EQ(Header_GetItemCount(header), 7);
        for (const auto& [column, title] : {std::pair{mirrel::ui::kCodeColumn, L"Code"},
                                            std::pair{mirrel::ui::kCommentColumn, L"Comment"},
                                            std::pair{mirrel::ui::kBlankColumn, L"Blank"}}) {
            wchar_t text[32] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH;
            item.pszText = text;
            item.cchTextMax = 32;
            ASSERT_TRUE(Header_GetItem(header, column, &item));
            EXPECT_EQ(std::wstring(text), title);
            EXPECT_GT(item.cxy, 0) << column;
        }
        const HWND colours = GetDlgItem(window, mirrel::ui::kColoursId);
        ASSERT_NE(colours, nullptr);
        EXPECT_TRUE(IsWindowEnabled(colours));
        SendMessageW(colours, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageW(colours, BM_GETCHECK, 0, 0), BST_CHECKED);
        const std::string csv = tree.Path("split.csv");
        mirrel::ui::SetSaveChooser(
            window, [&](HWND, const wchar_t*, const wchar_t*, const wchar_t*, const std::wstring&) {
                return WideFromNarrow(csv);
            });
        SendMessageW(FindWindowExW(window, nullptr, L"BUTTON", mirrel::ui::kExportCsvText),
                     BM_CLICK, 0, 0);
        EXPECT_NE(ReadAll(csv).find("file,x\\a.cpp,3,1,,1,1,1,C++\r\n"), std::string::npos)
            << ReadAll(csv);
        DestroyWindow(window);
    });
    const HWND made = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(3), {});
    ASSERT_NE(made, nullptr);
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    ASSERT_TRUE(Header_GetItem(FindWindowExW(made, nullptr, WC_HEADERW, nullptr),
                               mirrel::ui::kCodeColumn, &item));
    EXPECT_EQ(item.cxy, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(made, mirrel::ui::kColoursId)));
    DestroyWindow(made);
}

// A map of a hundred thousand files, painted: every cell in its colour, with no white left but
// the odd pixel of a border.
TEST_F(WindowTest, ALargeTreemapIsPaintedInColourNotWhite) {
    const HWND window = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(100000), {});
    ASSERT_NE(window, nullptr);
    const HWND map = FindWindowExW(window, nullptr, mirrel::ui::kTreemapClass, nullptr);
    ASSERT_NE(map, nullptr);
    UpdateWindow(map);
    Pump(100);
    int width = 0, height = 0;
    const std::vector<COLORREF> pixels = ScreenPixels(map, width, height);
    ASSERT_GT(pixels.size(), 10000u);
    const auto white = std::count(pixels.begin(), pixels.end(), RGB(255, 255, 255));
    EXPECT_LT(white, static_cast<std::ptrdiff_t>(pixels.size() / 50))
        << white << " white of " << pixels.size();
    DestroyWindow(window);
}

// Enlarged or maximised, the window paints its bottom strip (summary and export buttons) at its
// new place without being clicked.
TEST_F(WindowTest, EnlargingPaintsTheBottomStrip) {
    const HWND window = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(300), {});
    ASSERT_NE(window, nullptr);
    Pump(100);
    const HWND csv = FindWindowExW(window, nullptr, L"BUTTON", mirrel::ui::kExportCsvText);
    const HWND json = FindWindowExW(window, nullptr, L"BUTTON", mirrel::ui::kExportJsonText);
    ASSERT_NE(csv, nullptr);
    RECT frame;
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 200,
                 frame.bottom - frame.top + 120, SWP_NOMOVE | SWP_NOZORDER);
    Pump(300);
    EXPECT_GT(ColoursOf(csv), 1u);
    EXPECT_GT(ColoursOf(json), 1u);
    ShowWindow(window, SW_MAXIMIZE);
    Pump(300);
    EXPECT_GT(ColoursOf(csv), 1u);
    EXPECT_GT(ColoursOf(json), 1u);
    DestroyWindow(window);
}

// A failed count's summary says "Failed:" and as much of the reason as fits; the whole reason is
// its tooltip.
TEST_F(WindowTest, AFailedCountsSummaryFitsAndItsTooltipSaysWhy) {
    const std::string why =
        "C:\\big\\" + std::string(200, 'x') + " could not be listed: Access is denied";
    const HWND window = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(10, why), {});
    ASSERT_NE(window, nullptr);
    Pump(100);
    const HWND summary = GetDlgItem(window, mirrel::ui::kSummaryId);
    ASSERT_NE(summary, nullptr);
    const std::wstring shown = Text(summary);
    const std::wstring head = shown.substr(0, shown.find(L"Failed: ") + 8);
    EXPECT_EQ(head.find(L" lines, C++ || C: Failed: "), head.size() - 26) << NarrowFromWide(shown);
    EXPECT_EQ(shown.rfind(head + L"C:\\big\\xxx", 0), 0u) << NarrowFromWide(shown);
    RECT area;
    GetClientRect(summary, &area);
    const HDC dc = GetDC(summary);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(summary, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(summary, dc);
    EXPECT_LE(extent.cx, area.right) << NarrowFromWide(shown);
    EXPECT_NE(shown.find(L"..."), std::wstring::npos) << NarrowFromWide(shown);

    const HWND tip = TooltipOwnedBy(window);
    ASSERT_NE(tip, nullptr) << "no tooltip for the summary";
    EXPECT_EQ(NarrowFromWide(TooltipText(tip, window, summary)), NarrowFromWide(head) + why);
    DestroyWindow(window);
}

// The breakdown's keys: Enter on a row or on the map zooms in, Backspace and Alt+Up go up,
// Alt+Left goes back, the path bar shows where the map is and takes it there, a double-click on a
// row zooms and leaves the row as it was, Tab goes round every part, Esc and Ctrl+W close.
TEST_F(WindowTest, BreakdownKeysPathBarAndTabOrder) {
    using mirrel::ui::TMM_GETZOOM;
    const HWND window = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(300), {});
    ASSERT_NE(window, nullptr);
    const HWND treeView = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
    const HWND map = FindWindowExW(window, nullptr, mirrel::ui::kTreemapClass, nullptr);
    const auto zoom = [&] { return static_cast<LPARAM>(SendMessageW(map, TMM_GETZOOM, 0, 0)); };
    const auto key = [](HWND control, WPARAM code, bool alt = false) {
        SendMessageW(control, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, code, alt ? (1 << 29) : 0);
    };
    const auto shownParts = [&] {
        std::vector<std::wstring> parts;
        for (int id = mirrel::ui::kFirstPathId; HWND part = GetDlgItem(window, id); ++id)
            if (IsWindowVisible(part)) parts.push_back(Text(part));
        return parts;
    };
    const HTREEITEM root = TreeView_GetRoot(treeView);
    const HTREEITEM first = TreeView_GetChild(treeView, root);
    const HTREEITEM second = TreeView_GetNextSibling(treeView, first);
    ASSERT_NE(second, nullptr);
    const std::wstring firstName = ItemText(treeView, first);
    EXPECT_EQ(shownParts(), std::vector<std::wstring>{L"C:\\big"});
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, mirrel::ui::kUpId)));

    TreeView_SelectItem(treeView, first);
    key(treeView, VK_RETURN);
    EXPECT_EQ(zoom(), ItemNode(treeView, first));
    EXPECT_EQ(shownParts(), (std::vector<std::wstring>{L"C:\\big >", firstName}));
    key(map, VK_BACK);
    EXPECT_EQ(zoom(), 0);
    key(map, VK_LEFT, true);  // back where it was before going up
    EXPECT_EQ(zoom(), ItemNode(treeView, first));
    key(treeView, VK_UP, true);
    EXPECT_EQ(zoom(), 0);

    // On the map: a file selected, Enter shows its folder.
    TreeView_Expand(treeView, first, TVE_EXPAND);
    POINT center{};
    ASSERT_TRUE(
        SendMessageW(map, mirrel::ui::TMM_GETCENTER,
                     static_cast<WPARAM>(ItemNode(treeView, TreeView_GetChild(treeView, first))),
                     reinterpret_cast<LPARAM>(&center)));
    SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center.x, center.y));
    key(map, VK_RETURN);
    EXPECT_EQ(zoom(), ItemNode(treeView, first));

    // The path bar's first part, then Back.
    SendMessageW(GetDlgItem(window, mirrel::ui::kFirstPathId), BM_CLICK, 0, 0);
    Pump(50);
    EXPECT_EQ(zoom(), 0);
    EXPECT_EQ(shownParts().size(), 1u);
    SendMessageW(GetDlgItem(window, mirrel::ui::kBackId), BM_CLICK, 0, 0);
    EXPECT_EQ(zoom(), ItemNode(treeView, first));

    // A double-click on a closed row zooms and leaves it closed.
    TreeView_Expand(treeView, first, TVE_COLLAPSE);
    TreeView_EnsureVisible(treeView, second);
    RECT row{};
    TreeView_GetItemRect(treeView, second, &row, TRUE);
    POINT middle{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ClientToScreen(treeView, &middle);
    SetCursorPos(middle.x, middle.y);
    ScreenToClient(treeView, &middle);
    SendMessageW(treeView, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    EXPECT_EQ(zoom(), ItemNode(treeView, second));
    EXPECT_EQ(TreeView_GetItemState(treeView, second, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);

    // Tab from the tree: the map, the buttons, the path bar (Back, Up, its parts), the tree.
    SetFocus(treeView);
    std::vector<int> visited;
    for (int i = 0; i < 9; ++i) {
        visited.push_back(GetDlgCtrlID(GetFocus()));
        key(GetFocus(), VK_TAB);
    }
    using mirrel::ui::kBackId, mirrel::ui::kUpId, mirrel::ui::kFirstPathId;
    EXPECT_EQ(visited,
              (std::vector<int>{1, 2, 5, 6, kBackId, kUpId, kFirstPathId, kFirstPathId + 1, 1}));

    key(treeView, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));
    const HWND again = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(3), {});
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    key(FindWindowExW(again, nullptr, WC_TREEVIEWW, nullptr), 'W');
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(IsWindow(again));
}

// The details line names the cell under the mouse; the map is read out as "Treemap" with its
// selected cell as the value.
TEST_F(WindowTest, TheMapNamesTheCellUnderTheMouseAndReadsOutTheSelection) {
    const HWND window = mirrel::ui::OpenBreakdownWindow(nullptr, MadeBreakdown(300), {});
    ASSERT_NE(window, nullptr);
    const HWND treeView = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
    const HWND map = FindWindowExW(window, nullptr, mirrel::ui::kTreemapClass, nullptr);
    const HTREEITEM folder = TreeView_GetChild(treeView, TreeView_GetRoot(treeView));
    TreeView_Expand(treeView, folder, TVE_EXPAND);
    const HTREEITEM file = TreeView_GetChild(treeView, folder);
    POINT center{};
    ASSERT_TRUE(SendMessageW(map, mirrel::ui::TMM_GETCENTER,
                             static_cast<WPARAM>(ItemNode(treeView, file)),
                             reinterpret_cast<LPARAM>(&center)));
    SendMessageW(map, WM_MOUSEMOVE, 0, MAKELPARAM(center.x, center.y));
    const std::wstring details = Text(GetDlgItem(window, mirrel::ui::kDetailsId));
    const std::wstring path = ItemText(treeView, folder) + L"\\" + ItemText(treeView, file);
    EXPECT_EQ(details.rfind(path + L": ", 0), 0u) << NarrowFromWide(details);
    EXPECT_NE(details.find(L" % of " + ItemText(treeView, folder) + L", "), std::wstring::npos)
        << NarrowFromWide(details);
    EXPECT_NE(TooltipOwnedBy(window), nullptr);

    SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(center.x, center.y));
    const Accessible read = ReadAccessible(map);
    EXPECT_EQ(read.name, L"Treemap");
    EXPECT_EQ(read.value, details);
    DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
