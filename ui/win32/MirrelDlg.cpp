#include "MirrelDlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <exception>

#include "platform/WideText.h"
#include "presenter/DialogTexts.h"
#include "presenter/PathElision.h"
#include "resource.h"
#include "ui/win32/AccessibleName.h"
#include "ui/win32/BreakdownWindow.h"

namespace {

using mirrel::platform::NarrowFromWide;
using mirrel::platform::WideFromNarrow;

// Asks the window to handle the commands held during a job, once the job's handler has returned.
constexpr UINT UM_RUNHELDINPUT = WM_APP + 1;

constexpr std::string_view kStatusBarFailedText = "Create Statusbar failed!";
constexpr long kStatusTextMargin = 8;  // the bar's own space around the text of a part, in pixels

// The template puts the window at 0, 0 and asks for no centring; it opens centred on its screen.
void CenterOnScreen(HWND window) {
    MONITORINFO monitor{sizeof monitor};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame;
    GetWindowRect(window, &frame);
    const RECT& area = monitor.rcWork;
    const int x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
    const int y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CMirrelDlg::CMirrelDlg(mirrel::presenter::ProgramShell& shell) : CMirrelDlg(shell, m_ownJob) {}

CMirrelDlg::CMirrelDlg(mirrel::presenter::ProgramShell& shell, mirrel::presenter::CountJob& job)
    : ReportRelay(m_presenter),
      m_shell(shell),
      m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_presenter(*this, job, this) {}

CMirrelDlg::~CMirrelDlg() {
    if (m_hKeyHook != nullptr) UnhookWindowsHookEx(m_hKeyHook);
}

INT_PTR CMirrelDlg::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CMirrelDlg::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
        reinterpret_cast<CMirrelDlg*>(lParam)->m_hWnd = hWnd;
    }
    auto* dialog = reinterpret_cast<CMirrelDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (dialog == nullptr) return FALSE;
    // No exception may cross the system's frames: a failed command is reported and the window
    // goes on, as after any other command.
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (const std::exception&) {
        if (message != WM_PAINT)
            dialog->m_shell.ShowMessageBox(mirrel::presenter::kInternalErrorText);
        return message == WM_INITDIALOG ? FALSE : TRUE;
    }
}

// The message map.
INT_PTR CMirrelDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wParam)) {
                case IDOK:
                    OnStart();
                    return TRUE;
                case IDCANCEL:
                    OnQuit();
                    return TRUE;
                case IDC_BROWSE:
                    OnBrowse();
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != mirrel::ui::kBreakdownCommand) return FALSE;
            OpenBreakdown();
            return TRUE;
        case WM_INITMENUPOPUP:
            if (HIWORD(lParam)) {  // the system menu: its item greyed before any count
                EnableMenuItem(
                    reinterpret_cast<HMENU>(wParam), mirrel::ui::kBreakdownCommand,
                    MF_BYCOMMAND | (m_presenter.LastBreakdown() ? MF_ENABLED : MF_GRAYED));
            }
            return FALSE;
        case WM_CONTEXTMENU:
            OnContextMenu(lParam);
            return TRUE;
        case UM_COUNTPROGRESS:
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, OnCountProgress(wParam, lParam));
            return TRUE;
        case UM_RUNHELDINPUT:
            m_presenter.RunHeldInput();
            return TRUE;
        case WM_HELP:
            OnHelp();
            return TRUE;
        case WM_PAINT:
            if (!IsIconic(m_hWnd)) return FALSE;
            OnPaint();
            return TRUE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(m_hIcon);
        case WM_SETCURSOR:
            if (!m_bBusy) return FALSE;
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CMirrelDlg::OnInitDialog() {
    CenterOnScreen(m_hWnd);
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Names for screen readers where the drawn text says little: the template stays as it is.
    using mirrel::ui::SetAccessibleName;
    SetAccessibleName(GetDlgItem(m_hWnd, IDC_PATH),
                      WideFromNarrow(mirrel::presenter::kPathBoxName));
    SetAccessibleName(GetDlgItem(m_hWnd, IDC_BROWSE),
                      WideFromNarrow(mirrel::presenter::kBrowseButtonName));
    SetAccessibleName(GetDlgItem(m_hWnd, IDC_TOTAL), WideFromNarrow(mirrel::presenter::kTotalName),
                      true);
    m_hStatusBar =
        CreateStatusWindowW(WS_CHILD | WS_VISIBLE | WS_BORDER, L"", m_hWnd, IDC_STATUSBAR);
    if (m_hStatusBar == nullptr) {
        ShowMessage(kStatusBarFailedText);
        return FALSE;
    }
    CreateStatusTip();
    // The breakdown opens from the system menu, a context menu and Ctrl+B: the template's
    // controls stay as they are.
    if (HMENU system = GetSystemMenu(m_hWnd, FALSE)) {
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(system, MF_STRING, mirrel::ui::kBreakdownCommand,
                    mirrel::ui::kBreakdownItemText);
    }
    s_hBreakdownKeyDialog = m_hWnd;
    m_hKeyHook = SetWindowsHookExW(WH_MSGFILTER, BreakdownKeyFilter, nullptr, GetCurrentThreadId());
    m_presenter.OnInitDialog();
    return TRUE;  // the focus goes to the first tab stop, "Start"
}

// The bar keeps the exact style it was made with, which shows no tips of its own: a tooltip
// control of the dialog's shows the bar's tip (a whole path, or why a count failed) on hover.
void CMirrelDlg::CreateStatusTip() {
    m_hStatusTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (m_hStatusTip == nullptr) return;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_hStatusBar);
    tool.lpszText = const_cast<wchar_t*>(L"");
    if (!SendMessageW(m_hStatusTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(m_hStatusTip);
        m_hStatusTip = nullptr;
    }
}

void CMirrelDlg::OnStart() { m_presenter.OnStart(); }
void CMirrelDlg::OnQuit() { m_presenter.OnQuit(); }
void CMirrelDlg::OnBrowse() { m_presenter.OnBrowse(); }

void CMirrelDlg::OnDropFiles(HDROP hDropInfo) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(hDropInfo, i, nullptr, 0), L'\0');
        DragQueryFileW(hDropInfo, i, path.data(), static_cast<UINT>(path.size() + 1));
        paths.push_back(NarrowFromWide(path));
    }
    DragFinish(hDropInfo);
    m_presenter.OnDropFiles(std::move(paths));
}

void CMirrelDlg::OnCountProgress(const std::string& text, std::int64_t total) {
    SendMessageW(m_hWnd, UM_COUNTPROGRESS, reinterpret_cast<WPARAM>(&text),
                 static_cast<LPARAM>(total));
}

LRESULT CMirrelDlg::OnCountProgress(WPARAM wParam, LPARAM lParam) {
    m_presenter.OnCountProgress(*reinterpret_cast<const std::string*>(wParam), lParam);
    return 0;
}

// The minimised window shows its icon, centred.
void CMirrelDlg::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
}

// F1 alone asks for help; with Shift, Ctrl or Alt held it does nothing.
void CMirrelDlg::OnHelp() {
    for (const int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        if (GetKeyState(key) < 0) return;
    }
    m_presenter.OnHelp();
}

void CMirrelDlg::SetProjectTypes(const std::vector<std::string_view>& labels, int selected) {
    SendDlgItemMessageW(m_hWnd, IDC_PROJECT_TYPE, CB_RESETCONTENT, 0, 0);
    for (const std::string_view label : labels) {
        SendDlgItemMessageW(m_hWnd, IDC_PROJECT_TYPE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(WideFromNarrow(label).c_str()));
    }
    SendDlgItemMessageW(m_hWnd, IDC_PROJECT_TYPE, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int CMirrelDlg::SelectedProjectType() const {
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_PROJECT_TYPE, CB_GETCURSEL, 0, 0));
}

// A path too long for the bar loses the middle, not its end (the file's name), as on Linux.
void CMirrelDlg::SetStatusText(std::string_view text) {
    if (m_hStatusBar == nullptr) return;
    RECT part{};
    SendMessageW(m_hStatusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const long room = part.right - part.left - 2 * GetSystemMetrics(SM_CXEDGE) - kStatusTextMargin;
    const HDC dc = GetDC(m_hStatusBar);
    const auto barFont = reinterpret_cast<HFONT>(SendMessageW(m_hStatusBar, WM_GETFONT, 0, 0));
    const HGDIOBJ previousFont = SelectObject(dc, barFont);
    const std::string shown = mirrel::presenter::ElidePath(text, [&](std::string_view candidate) {
        const std::wstring wide = WideFromNarrow(candidate);
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return size.cx <= room;
    });
    SelectObject(dc, previousFont);
    ReleaseDC(m_hStatusBar, dc);
    SendMessageW(m_hStatusBar, SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(WideFromNarrow(shown).c_str()));
}

void CMirrelDlg::SetTotalText(std::string_view text) {
    SetDlgItemTextW(m_hWnd, IDC_TOTAL, WideFromNarrow(text).c_str());
}

void CMirrelDlg::SetPathText(std::string_view text) {
    SetDlgItemTextW(m_hWnd, IDC_PATH, WideFromNarrow(text).c_str());
}

// An empty tip is never shown.
void CMirrelDlg::SetStatusTip(std::string_view text) {
    if (m_hStatusTip == nullptr) return;
    std::wstring wide = WideFromNarrow(text);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_hStatusBar);
    tool.lpszText = wide.data();
    SendMessageW(m_hStatusTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The window still takes Quit during a count, so the cursor says "working in the background".
void CMirrelDlg::SetBusy(bool busy) {
    m_bBusy = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_APPSTARTING : IDC_ARROW));
}

void CMirrelDlg::ShowMessage(std::string_view text) { m_shell.ShowMessageBox(text); }

std::optional<std::string> CMirrelDlg::ChooseDirectory(std::string_view title) {
    const std::wstring wideTitle = WideFromNarrow(title);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = displayName;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    return NarrowFromWide(path);
}

// Paints, answers the system and dispatches input, the dialog's keys included: Quit, Esc and the
// close box must reach the presenter during a count, and it holds every other command until the
// count has ended.
void CMirrelDlg::LetWindowSystemIn() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!IsDialogMessageW(m_hWnd, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void CMirrelDlg::OpenBreakdown() {
    if (auto last = m_presenter.LastBreakdown())
        mirrel::ui::OpenBreakdownWindow(m_hWnd, last,
                                        [this](std::string_view text) { ShowMessage(text); });
}

void CMirrelDlg::OnContextMenu(LPARAM where) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (m_presenter.LastBreakdown() ? MF_ENABLED : MF_GRAYED),
                mirrel::ui::kBreakdownCommand, mirrel::ui::kBreakdownItemText);
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == static_cast<LPARAM>(-1)) {  // from the keyboard: at the window's corner
        point = {0, 0};
        ClientToScreen(m_hWnd, &point);
    }
    const UINT chosen =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    if (chosen == mirrel::ui::kBreakdownCommand) OpenBreakdown();
}

HWND CMirrelDlg::s_hBreakdownKeyDialog = nullptr;

// Ctrl+B in the dialog, which has no accelerator table: the modal loop hands each message to
// this filter before the focused control sees it.
LRESULT CALLBACK CMirrelDlg::BreakdownKeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == 'B' &&
        GetKeyState(VK_CONTROL) < 0 && s_hBreakdownKeyDialog != nullptr &&
        (message->hwnd == s_hBreakdownKeyDialog ||
         GetAncestor(message->hwnd, GA_ROOT) == s_hBreakdownKeyDialog)) {
        PostMessageW(s_hBreakdownKeyDialog, WM_SYSCOMMAND, mirrel::ui::kBreakdownCommand, 0);
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CMirrelDlg::PostHeldInput() { PostMessageW(m_hWnd, UM_RUNHELDINPUT, 0, 0); }

void CMirrelDlg::EndDialog() {
    if (m_hKeyHook != nullptr) UnhookWindowsHookEx(m_hKeyHook);
    m_hKeyHook = nullptr;
    s_hBreakdownKeyDialog = nullptr;
    ::EndDialog(m_hWnd, IDCANCEL);
}

void CMirrelDlg::ShowHelp() { m_shell.ShowHelp(); }
