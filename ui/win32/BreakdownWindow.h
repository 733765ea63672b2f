#pragma once
// The breakdown of the dialog's last count in a window of its own, on Windows: a tree view of the
// folders then the files (lines, files, share and a bar of it), sorted by the column of the header
// above it that was clicked, beside a treemap drawn with GDI. Selecting in one selects in the
// other; a double-click on the map zooms into a folder and Backspace goes back up. The table
// exports as CSV or JSON. The same model as the Qt window's (presenter/breakdown).

// clang-format off
#include "platform/win32/WindowsHeaders.h"
// clang-format on

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "presenter/LastBreakdown.h"

namespace mirrel::ui {

// The item that the dialog's system menu and context menu carry (a system-menu command is a
// multiple of 16 below 0xF000).
inline constexpr UINT kBreakdownCommand = 0x0B10;
inline constexpr wchar_t kBreakdownItemText[] = L"Breakdown...\tCtrl+B";
inline constexpr wchar_t kBreakdownClass[] = L"MirrelBreakdown";
inline constexpr wchar_t kTreemapClass[] = L"MirrelTreemap";

// Messages that the treemap answers, for automation and tests: the selected node and the zoomed
// folder (breakdown::Node values), and the middle of a node's cell (lParam: POINT*; FALSE when
// it has no cell).
inline constexpr UINT TMM_GETSELECTED = WM_APP + 40;
inline constexpr UINT TMM_GETZOOM = WM_APP + 41;
inline constexpr UINT TMM_GETCENTER = WM_APP + 42;

// The header's columns, in the order a click on them sorts by.
inline constexpr int kNameColumn = 0, kLinesColumn = 1, kFilesColumn = 2;
inline constexpr wchar_t kExportCsvText[] = L"Export CSV...";
inline constexpr wchar_t kExportJsonText[] = L"Export JSON...";

// Says a failure to the user; the dialog passes its own message box.
using ShowMessage = std::function<void(std::string_view text)>;

// Opens the window for `breakdown`, owned by `owner`, or brings forward the one that shows it
// already; a window of an older count is closed first. Returns the window.
HWND OpenBreakdownWindow(HWND owner, std::shared_ptr<const breakdown::CountBreakdown> breakdown,
                         ShowMessage showMessage);

// Asks where to save an export (`filter` as GetSaveFileNameW takes it, `extension` the one to add);
// an empty answer cancels. Replaceable so that tests need no real file dialog.
using SaveChooser = std::function<std::wstring(HWND owner, const wchar_t* title,
                                               const wchar_t* filter, const wchar_t* extension)>;
void SetSaveChooser(HWND window, SaveChooser chooser);

}  // namespace mirrel::ui
