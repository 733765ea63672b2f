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
        wchar_t buffer[1024] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(bar);
        tool.lpszText = buffer;
        SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        const std::string reason = NarrowFromWide(buffer);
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
        SendMessageW(dialog, WM_SYSCOMMAND, kBreakdownCommand, 0);
        const HWND window = FindWindowW(mirrel::ui::kBreakdownClass, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(GetWindow(window, GW_OWNER), dialog);
        EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME, 0);  // resizable
        const HWND summary = FindWindowExW(window, nullptr, L"STATIC", nullptr);
        EXPECT_EQ(Text(summary), L"3 files, 11 lines, C++ || C: Complete!");

        const HWND treeView = FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr);
        const HWND map = FindWindowExW(window, nullptr, mirrel::ui::kTreemapClass, nullptr);
        ASSERT_NE(treeView, nullptr);
        ASSERT_NE(map, nullptr);
        const HTREEITEM root = TreeView_GetRoot(treeView);
        EXPECT_NE(TreeView_GetItemState(treeView, root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        const HTREEITEM big = TreeView_GetChild(treeView, root);
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(ItemText(treeView, big).rfind(L"big    10 lines, 2 files, 90.9 %", 0), 0u)
            << NarrowFromWide(ItemText(treeView, big));
        const HTREEITEM c = TreeView_GetNextSibling(treeView, big);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ItemText(treeView, c).rfind(L"c.cpp    1 lines", 0), 0u);
        EXPECT_EQ(TreeView_GetChild(treeView, big), nullptr);  // made when first opened

        // Selecting in the tree selects on the map, and a click on the map in the tree.
        TreeView_SelectItem(treeView, c);
        EXPECT_EQ(SendMessageW(map, mirrel::ui::TMM_GETSELECTED, 0, 0), ItemNode(treeView, c));
        TreeView_Expand(treeView, big, TVE_EXPAND);
        const HTREEITEM a = TreeView_GetChild(treeView, big);
        ASSERT_NE(a, nullptr);
        const HTREEITEM in = a;  // folders first: "in", then "a.cpp"
        EXPECT_EQ(ItemText(treeView, in).rfind(L"in", 0), 0u);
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

// The nodes of a tree view's items below `parent`, as their names (the text before the numbers).
std::vector<std::wstring> ChildNames(HWND treeView, HTREEITEM parent) {
    std::vector<std::wstring> names;
    for (HTREEITEM item = TreeView_GetChild(treeView, parent); item != nullptr;
         item = TreeView_GetNextSibling(treeView, item)) {
        const std::wstring text = ItemText(treeView, item);
        names.push_back(text.substr(0, text.find(L"    ")));
    }
    return names;
}
HTREEITEM ChildNamed(HWND treeView, HTREEITEM parent, std::wstring_view name) {
    for (HTREEITEM item = TreeView_GetChild(treeView, parent); item != nullptr;
         item = TreeView_GetNextSibling(treeView, item)) {
        if (ItemText(treeView, item).rfind(std::wstring(name) + L"    ", 0) == 0) return item;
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
// The width of the share bar drawn right of an item's text: its pixels in the highlight colour
// on the item's middle line, as the tree paints itself into a bitmap.
int ShareBarWidth(HWND treeView, HTREEITEM item) {
    RECT client, text;
    GetClientRect(treeView, &client);
    if (!TreeView_GetItemRect(treeView, item, &text, TRUE)) return -1;
    const HDC screen = GetDC(treeView);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(treeView, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                 PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF bar = GetNearestColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    int width = 0;
    for (int x = text.right + 1; x < client.right; ++x)
        width += GetPixel(dc, x, (text.top + text.bottom) / 2) == bar;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(treeView, screen);
    return width;
}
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

        // 5 of 12 lines and 1 of 12, of a bar of 80 pixels.
        EXPECT_NEAR(ShareBarWidth(treeView, ChildNamed(treeView, root, L"p")), 33, 1);
        EXPECT_NEAR(ShareBarWidth(treeView, ChildNamed(treeView, root, L"a.cpp")), 7, 1);
        EXPECT_NEAR(ShareBarWidth(treeView, root), 80, 1);

        std::wstring answer;
        std::vector<std::wstring> asked;  // the extension of each question
        mirrel::ui::SetSaveChooser(
            window, [&](HWND owner, const wchar_t*, const wchar_t*, const wchar_t* extension) {
                EXPECT_EQ(owner, window);
                asked.emplace_back(extension);
                return answer;
            });
        const auto press = [&](const wchar_t* text) {
            SendMessageW(FindWindowExW(window, nullptr, L"BUTTON", text), BM_CLICK, 0, 0);
        };
        const std::string csv = tree.Path("out.csv"), json = tree.Path("out.json");
        answer = WideFromNarrow(csv);
        press(mirrel::ui::kExportCsvText);
        EXPECT_EQ(ReadAll(csv),
                  "kind,path,lines,files,message\r\n"
                  "dir,.,12,6,\r\n"
                  "dir,p,5,1,\r\n"
                  "file,p/big.cpp,5,1,\r\n"
                  "dir,q,3,3,\r\n"
                  "file,q/1.h,1,1,\r\n"
                  "file,q/2.h,1,1,\r\n"
                  "file,q/3.h,1,1,\r\n"
                  "file,a.cpp,1,1,\r\n"
                  "file,b.cpp,3,1,\r\n"
                  "complete,,12,6,\r\n");
        ClickColumn(header, mirrel::ui::kLinesColumn);
        answer = WideFromNarrow(json);
        press(mirrel::ui::kExportJsonText);
        const std::string written = ReadAll(json);
        EXPECT_EQ(written.rfind("{\"root\":", 0), 0u) << written;
        const std::size_t totals = written.find("\"lines\":12,");
        ASSERT_NE(totals, std::string::npos) << written;
        EXPECT_EQ(written.substr(totals),
                  "\"lines\":12,\"files\":6,\"entries\":[\n"
                  "{\"kind\":\"dir\",\"path\":\".\",\"lines\":12,\"files\":6},\n"
                  "{\"kind\":\"dir\",\"path\":\"p\",\"lines\":5,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"p/big.cpp\",\"lines\":5,\"files\":1},\n"
                  "{\"kind\":\"dir\",\"path\":\"q\",\"lines\":3,\"files\":3},\n"
                  "{\"kind\":\"file\",\"path\":\"q/1.h\",\"lines\":1,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"q/2.h\",\"lines\":1,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"q/3.h\",\"lines\":1,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"b.cpp\",\"lines\":3,\"files\":1},\n"
                  "{\"kind\":\"file\",\"path\":\"a.cpp\",\"lines\":1,\"files\":1}\n"
                  "],\"complete\":true}\n");
        EXPECT_EQ(asked, (std::vector<std::wstring>{L"csv", L"json"}));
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
