#include "MirrelApp.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <string_view>

#include "platform/WideText.h"
#include "presenter/DialogTexts.h"
#include "ui/win32/MirrelDlg.h"

CMirrelApp theApp;

namespace {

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

}  // namespace

BOOL CMirrelApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    {
        CMirrelDlg dlg(*this);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

HWND CMirrelApp::MainWindow() const {
    return m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
}

void CMirrelApp::ShowMessageBox(std::string_view text) {
    static const std::wstring title = ApplicationTitle();
    MessageBoxW(MainWindow(), mirrel::platform::WideFromNarrow(text).c_str(), title.c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

void CMirrelApp::ShowHelp() {
    std::wstring page = ProgramFile();
    page.erase(page.find_last_of(L"\\/") + 1);
    page += L"help\\index.html";
    const bool present = GetFileAttributesW(page.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!present ||
        reinterpret_cast<INT_PTR>(ShellExecuteW(MainWindow(), L"open", page.c_str(), nullptr,
                                                nullptr, SW_SHOWNORMAL)) <= 32) {
        ShowMessageBox(mirrel::presenter::kHelpFailedText);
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
