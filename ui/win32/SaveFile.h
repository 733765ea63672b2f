#pragma once
// Saving a window's export on Windows: the system's save dialog, and the bytes written to the
// chosen file.

// clang-format off
#include "platform/win32/WindowsHeaders.h"
// clang-format on

#include <string>
#include <string_view>

namespace mirrel::ui {

// The save dialog for `filter` (GetSaveFileNameW's pairs of "text\0pattern\0"), opened on
// `suggested` (a folder and a name), adding `extension` to a name without one; empty when
// cancelled.
std::wstring ChooseSaveFile(HWND owner, const wchar_t* title, const wchar_t* filter,
                            const wchar_t* extension, const std::wstring& suggested);

// Writes `bytes` as the whole of `path`. Returns "" or why it failed, in UTF-8.
std::string WriteWholeFile(const std::wstring& path, std::string_view bytes);

}  // namespace mirrel::ui
