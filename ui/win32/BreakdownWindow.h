#pragma once
// The breakdown of the dialog's last count in a window of its own, on Windows: a path bar of the
// folder the map shows (with Back and Up), a tree of the folders then the files with the columns
// Name, Lines, Files, Share, Code, Comment and Blank under a header that sorts by a click (a second
// click turns the order round) and whose columns can be dragged wider, beside a treemap drawn with
// GDI coloured by folder or by language, a details line under the map, the summary and the
// exports. The lines by kind and the languages are read as the window opens (Esc stops that, and
// the window shows the count's lines alone). Selecting in one view selects in the other.
// What it shows lives in one view state (report/BreakdownView.h), the same as the Qt window's.
//
// Keys: Enter on a row or on the map zooms in, Backspace and Alt+Up go up, Alt+Left goes back,
// Esc and Ctrl+W close, Tab and Shift+Tab go round the path bar, the tree, the map and the
// buttons.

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

// The header's columns (breakdown::ViewColumn).
inline constexpr int kNameColumn = 0, kLinesColumn = 1, kFilesColumn = 2, kShareColumn = 3;
inline constexpr int kCodeColumn = 4, kCommentColumn = 5, kBlankColumn = 6;
// The controls' ids.
inline constexpr int kSummaryId = 3, kDetailsId = 9, kBackId = 7, kUpId = 8, kColoursId = 10,
                     kFirstPathId = 100;
inline constexpr wchar_t kColoursText[] = L"Colour by language";
inline constexpr wchar_t kExportCsvText[] = L"Export CSV...";
inline constexpr wchar_t kExportJsonText[] = L"Export JSON...";

// Says a failure to the user; the dialog passes its own message box.
using ShowMessage = std::function<void(std::string_view text)>;

// Opens the window for `breakdown`, owned by `owner` and beside it, or brings forward the one that
// shows it already; a window of an older count is closed first. The files are read once more for
// their lines by kind and their languages (breakdown::WithSplit). Returns the window.
HWND OpenBreakdownWindow(HWND owner, std::shared_ptr<const breakdown::CountBreakdown> breakdown,
                         ShowMessage showMessage);

// Asks where to save an export (`filter` as GetSaveFileNameW takes it, `extension` the one to
// add), starting at `suggested` (a name in the counted folder); an empty answer cancels.
// Replaceable so that tests need no real file dialog.
using SaveChooser =
    std::function<std::wstring(HWND owner, const wchar_t* title, const wchar_t* filter,
                               const wchar_t* extension, const std::wstring& suggested)>;
void SetSaveChooser(HWND window, SaveChooser chooser);

}  // namespace mirrel::ui
