#pragma once
// The main window: project type, directory, Start and Quit, the running total and a status bar.

#include <QDialog>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/CountProgress.h"
#include "engine/LineCounter.h"

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QStatusBar;

class CMirrelDlg : public QDialog, public mirrel::CountProgressReceiver {
    Q_OBJECT

public:
    explicit CMirrelDlg(QWidget* parent = nullptr);
    ~CMirrelDlg() override;

    // Asks the user for a directory; the chosen path as file-system bytes, or nothing when the user
    // cancelled. Replaceable so that the browse button can be driven without a real chooser.
    using DirectoryChooser = std::function<std::optional<std::string>(QWidget* parent, const QString& title)>;
    void SetDirectoryChooser(DirectoryChooser chooser);

    // One report of the running job: kept, and shown at a bounded rate (see FlushDisplay).
    void OnCountProgress(const std::string& text, std::int64_t total) override;

    // A file that cannot be read: a warning box, after the file's report has been shown.
    void OnFileFailure(const mirrel::FileFailure& failure) override;

    // Between reports (long listings, large files): repaint and answer the desktop now and then.
    void OnStillCounting() override;

    // The texts of the latest report or status change, whether or not they have reached the widgets.
    QString StatusText() const;
    QString TotalText() const;
    bool IsJobRunning() const { return m_bRunning; }

    static constexpr int kDialogWidthDlu = 198;
    static constexpr int kDialogHeightDlu = 106;

    mirrel::LineCounter m_counter;
    QStatusBar* m_hStatusBar = nullptr;

public slots:
    // Input that arrives while a job runs (a drop, "...", "Quit", Esc, the close box) is handled
    // once the job has ended; a second Start is refused.
    void OnBrowse();  // the directory chooser; the choice becomes the root of later jobs
    void OnStart();   // one job over the root for the selected type
    void OnQuit();    // ends the dialog

    // Esc and the close box end the dialog the way "Quit" does; Enter never closes it.
    void reject() override;
    void accept() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Pushes the kept texts to the status bar and the total now. The running job does this at most
    // every m_refreshInterval, before every message box and when it ends.
    void FlushDisplay();

    // How often a running job repaints and lets the window system in; tests may shorten it.
    std::chrono::steady_clock::duration m_refreshInterval = std::chrono::milliseconds(40);

private:
    void CreateControls();
    void OnDropFiles(const std::vector<std::string>& paths);
    void SetStatusText(const QString& text);
    void RunWhenIdle(std::function<void()> action);
    void RunDeferred();
    void KeepAlive();

    class JobScope;

    QPushButton* m_pStart = nullptr;
    QPushButton* m_pQuit = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QLabel* m_pTotalLabel = nullptr;
    QLabel* m_pTotal = nullptr;
    QComboBox* m_pProjectType = nullptr;

    DirectoryChooser m_chooser;

    // The newest report, not yet pushed to the widgets when m_bDisplayStale.
    std::string m_strReportText;
    std::int64_t m_nReportTotal = 0;
    bool m_bDisplayStale = false;
    std::chrono::steady_clock::time_point m_lastRefresh;

    bool m_bRunning = false;
    bool m_bEnded = false;  // Quit ran: later deferred input is dropped
    std::vector<std::function<void()>> m_vecDeferred;  // input that came in during a job, in order
};
