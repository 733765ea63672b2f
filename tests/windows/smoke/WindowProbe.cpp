// Reads the state of a running Mirrel window from outside, the way any other program could:
//   window-probe.exe    prints one "key<TAB>value" line per fact, or exits 1 when no window is
//   open.
// The smoke test drives the window with real keystrokes and reads what it shows through this.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/WideText.h"

namespace {

std::string Text(HWND window) {
    wchar_t buffer[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK,
                        2000, nullptr);
    return mirrel::platform::NarrowFromWide(buffer);
}

void Print(const char* key, const std::string& value) {
    std::printf("%s\t%s\n", key, value.c_str());
}

}  // namespace

int main() {
    const HWND dialog = FindWindowW(L"#32770", L"MirrelLine");
    if (dialog == nullptr) return 1;
    Print("title", Text(dialog));
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    char number[32];
    std::snprintf(number, sizeof number, "%08lX", static_cast<unsigned long>(style));
    Print("style", number);
    std::snprintf(number, sizeof number, "%08lX", static_cast<unsigned long>(exStyle));
    Print("exstyle", number);
    RECT client;
    GetClientRect(dialog, &client);
    Print("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
    const HWND statusBar = GetDlgItem(dialog, 111);
    Print("status", statusBar != nullptr ? Text(statusBar) : "(none)");
    Print("total", Text(GetDlgItem(dialog, 1003)));
    Print("path", Text(GetDlgItem(dialog, 1000)));
    const HWND types = GetDlgItem(dialog, 1004);
    Print("type", std::to_string(SendMessageW(types, CB_GETCURSEL, 0, 0)));
    Print("types", std::to_string(SendMessageW(types, CB_GETCOUNT, 0, 0)));
    // A message box the window shows is a dialog of its own, owned by the main window.
    const HWND box = FindWindowW(L"#32770", nullptr);
    if (box != nullptr && box != dialog && GetWindow(box, GW_OWNER) == dialog) {
        Print("box", Text(box));
    }
    return 0;
}
