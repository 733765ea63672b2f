#include "MirrelApp.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <string_view>

#include "app/MessageBox.h"
#include "platform/WideText.h"
#include "ui/win32/MirrelDlg.h"

CMirrelApp theApp;

namespace {

constexpr std::string_view kHelpFailedText = "Failed to launch help.";

std::wstring ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The caption of every message box: the program file's name without its folder and extension,
// so that a renamed copy shows its new name.
std::wstring ApplicationTitle() {
    std::wstring name = ProgramFile();
    name.erase(0, name.find_last_of(L"\\/") + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

void ShowWarningBox(std::string_view text) {
    static const std::wstring title = ApplicationTitle();
    const HWND owner = theApp.m_pMainWnd != nullptr ? theApp.m_pMainWnd->GetSafeHwnd() : nullptr;
    MessageBoxW(owner, mirrel::platform::WideFromNarrow(text).c_str(), title.c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

BOOL CMirrelApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    mirrel::app::SetMessageBoxHandler(ShowWarningBox);
    {
        CMirrelDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

void CMirrelApp::OnHelp() {
    std::wstring page = ProgramFile();
    page.erase(page.find_last_of(L"\\/") + 1);
    page += L"help\\index.html";
    const HWND owner = theApp.m_pMainWnd != nullptr ? theApp.m_pMainWnd->GetSafeHwnd() : nullptr;
    const bool present = GetFileAttributesW(page.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!present || reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", page.c_str(), nullptr,
                                                            nullptr, SW_SHOWNORMAL)) <= 32) {
        mirrel::app::ShowMessageBox(kHelpFailedText);
    }
}

// The program's entry: no box from the system for a drive without a medium, COM for the folder
// browser, then the application's one run. The command line is ignored.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    theApp.InitInstance();
    CoUninitialize();
    return 0;
}
