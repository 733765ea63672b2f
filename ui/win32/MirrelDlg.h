#pragma once
// The main window on Windows: a dialog made from the template IDD_MAIN_DIALOG, with a status bar
// from the common controls. A thin view: what each command does and what is shown when is the
// presenter's (presenter/MainPresenter.h); this class binds the window's messages to it and shows
// what it is told.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "presenter/CountJob.h"
#include "presenter/DialogView.h"
#include "presenter/LineCounterJob.h"
#include "presenter/MainPresenter.h"
#include "presenter/ProgramShell.h"
#include "presenter/ReportRelay.h"

// clang-format off
#include "platform/win32/WindowsHeaders.h"  // first: shellapi.h needs windows.h
#include <shellapi.h>  // HDROP
// clang-format on

// The progress report of a job: wParam the address of the report's text (a std::string that lives
// for the call), lParam the running total.
inline constexpr UINT UM_COUNTPROGRESS = WM_USER + 10;

// The job's reports reach the presenter through the dialog: the progress report as
// UM_COUNTPROGRESS, sent to the window on this thread; the others as they come.
class CMirrelDlg final : private mirrel::presenter::ReportRelay,
                         private mirrel::presenter::DialogView {
public:
    // `shell` shows the program's message boxes and its help page; it must outlive the dialog.
    // "Start" runs the dialog's own count job, `m_counter`, made and ended with the dialog.
    explicit CMirrelDlg(mirrel::presenter::ProgramShell& shell);
    // The same dialog running `job` instead (a test's stand-in): it is the count that "Start"
    // runs and a chosen directory becomes the root of, and must outlive the dialog.
    CMirrelDlg(mirrel::presenter::ProgramShell& shell, mirrel::presenter::CountJob& job);
    ~CMirrelDlg();
    CMirrelDlg(const CMirrelDlg&) = delete;
    CMirrelDlg& operator=(const CMirrelDlg&) = delete;

    // Creates the window from its template and runs it until it ends; IDCANCEL, or -1 when the
    // window could not be created.
    INT_PTR DoModal();

    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    void OpenBreakdown();
    void OnContextMenu(LPARAM where);
    static LRESULT CALLBACK BreakdownKeyFilter(int code, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog();
    void OnStart();
    void OnQuit();
    void OnBrowse();
    void OnDropFiles(HDROP hDropInfo);
    void OnCountProgress(const std::string& text, std::int64_t total) override;  // sends it
    LRESULT OnCountProgress(WPARAM wParam, LPARAM lParam);                       // handles it
    void OnPaint();
    void OnHelp();

    // DialogView
    void SetProjectTypes(const std::vector<std::string_view>& labels, int selected) override;
    int SelectedProjectType() const override;
    void SetStatusText(std::string_view text) override;
    void SetTotalText(std::string_view text) override;
    void SetPathText(std::string_view text) override;
    void SetStatusTip(std::string_view text) override;
    void SetBusy(bool busy) override;
    void ShowMessage(std::string_view text) override;
    std::optional<std::string> ChooseDirectory(std::string_view title) override;
    void LetWindowSystemIn() override;
    void PostHeldInput() override;
    void EndDialog() override;
    void ShowHelp() override;

    void CreateStatusTip();

    mirrel::presenter::ProgramShell& m_shell;
    // The dialog's own count job; the presenter runs it unless another job was handed in.
    mirrel::LineCounter m_counter;
    mirrel::presenter::LineCounterJob m_ownJob{m_counter};
    HICON m_hIcon = nullptr;
    HWND m_hWnd = nullptr;
    HHOOK m_hKeyHook = nullptr;  // Ctrl+B
    static HWND s_hBreakdownKeyDialog;
    HWND m_hStatusBar = nullptr;  // null when it could not be created
    HWND m_hStatusTip = nullptr;  // the bar's tooltip; null without a bar
    bool m_bBusy = false;         // a job runs: the busy cursor over the window
    mirrel::presenter::MainPresenter m_presenter;
};
