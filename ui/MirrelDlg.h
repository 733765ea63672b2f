#pragma once
// The main window: project type, directory, Start and Quit, the running total and a status bar.
// A thin view: what each command does and what is shown when is the presenter's
// (presenter/MainPresenter.h); this class lays out the widgets, decodes drops and displays.

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "presenter/CountJob.h"
#include "presenter/DialogView.h"
#include "presenter/LineCounterJob.h"
#include "presenter/MainPresenter.h"
#include "presenter/ProgramShell.h"

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class CMirrelDlg : public QDialog, private mirrel::presenter::DialogView {
    Q_OBJECT

public:
    // `shell` shows the program's message boxes and its help page; it must outlive the dialog.
    // "Start" runs the dialog's own count job, `m_counter`, made and ended with the dialog.
    explicit CMirrelDlg(mirrel::presenter::ProgramShell& shell, QWidget* parent = nullptr);
    // The same dialog running `job` instead (a test's or a benchmark's stand-in): it is the count
    // that "Start" runs and a chosen directory becomes the root of, and must outlive the dialog.
    CMirrelDlg(mirrel::presenter::ProgramShell& shell, mirrel::presenter::CountJob& job,
               QWidget* parent = nullptr);
    ~CMirrelDlg() override;

    // Asks the user for a directory; the chosen path as file-system bytes, or nothing when the user
    // cancelled. Replaceable so that the browse button can be driven without a real chooser.
    using DirectoryChooser =
        std::function<std::optional<std::string>(QWidget* parent, const QString& title)>;
    void SetDirectoryChooser(DirectoryChooser chooser);

    static constexpr int kDialogWidthDlu = 198;
    static constexpr int kDialogHeightDlu = 106;

public slots:
    void OnBrowse();
    void OnStart();
    void OnQuit();
    void OnHelp();  // F1, held like every command but Quit while a count runs

    // Esc and the close box end the dialog the way "Quit" does; Enter never closes it.
    void reject() override;
    void accept() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Pushes the newest report to the status bar and the total now (for a benchmark that paints
    // every report).
    void FlushDisplay() { m_presenter.FlushDisplay(); }

    // How often a running job repaints and lets the window system in; tests may shorten it.
    void SetRefreshInterval(std::chrono::steady_clock::duration interval) {
        m_presenter.SetRefreshInterval(interval);
    }

private:
    void CreateControls();
    void OnDropFiles(std::vector<std::string> paths);

    // What the presenter asks of this window.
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

    QPushButton* m_pStart = nullptr;
    QPushButton* m_pQuit = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QLabel* m_pTotalLabel = nullptr;
    QLabel* m_pTotal = nullptr;
    QComboBox* m_pProjectType = nullptr;
    QStatusBar* m_hStatusBar = nullptr;

    mirrel::presenter::ProgramShell& m_shell;
    // The dialog's own count job; the presenter runs it unless another job was handed in.
    mirrel::LineCounter m_counter;
    mirrel::presenter::LineCounterJob m_ownJob{m_counter};
    DirectoryChooser m_chooser;
    bool m_bBusy = false;  // the busy cursor is set
    mirrel::presenter::MainPresenter m_presenter;
};
