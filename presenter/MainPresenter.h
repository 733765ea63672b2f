#pragma once
// The main window's logic, apart from any widget toolkit: what Start, Quit, "..." and a drop do,
// what the status bar and the total show for each report of a job, which input waits while a job
// runs, and how often a running job repaints. A window shows it through DialogView and hands it
// its commands; the Qt dialog and the native Windows dialog are two such views.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/progress/ProgressTexts.h"
#include "presenter/CountJob.h"
#include "presenter/DialogView.h"
#include "presenter/LastBreakdown.h"
#include "presenter/RepaintThrottle.h"

namespace mirrel::presenter {

// A command that came in while a job ran, handled once the job has ended.
struct HeldCommand {
    enum class Kind { Start, Browse, Drop, Help };
    Kind kind;
    std::vector<std::string> paths;  // Drop: the dropped items, read when they arrived
    int projectType = 0;             // Start: the type selected when it was pressed
    bool operator==(const HeldCommand&) const = default;
};

class MainPresenter final : public ProgressTextReceiver {
public:
    // `job` is the window's count job; `view` shows this presenter. Both must outlive it.
    // The jobs report to `jobReceiver` when given (a view that wants to see the reports on their
    // way, a ReportRelay that hands each one on to this presenter), else to the presenter itself.
    MainPresenter(DialogView& view, CountJob& job, ProgressTextReceiver* jobReceiver = nullptr,
                  Clock clock = SteadyNow);
    MainPresenter(const MainPresenter&) = delete;
    MainPresenter& operator=(const MainPresenter&) = delete;

    // The first texts: the project types with the prompt selected, the path box's prompt, the
    // credit line in the status bar and an empty total.
    void OnInitDialog();

    // The window's commands. During a job each one but Quit is held and handled once the job has
    // ended, in the order they came.
    void OnStart();   // one job over the stored root for the selected project type
    void OnQuit();    // ends the dialog; during a job it abandons the job first (StopRequested)
    void OnBrowse();  // the directory chooser; the choice becomes the root of later jobs
    void OnDropFiles(std::vector<std::string> paths);  // local items dropped on the window
    void OnHelp();                                     // F1: the help page

    // Handles the commands held during the last job; the view calls it when asked by PostHeldInput.
    void RunHeldInput();

    // The job's reports. Kept, and pushed to the view at most every refresh interval, before
    // every message box and when the job ends; outside a job at once.
    void OnCountProgress(const std::string& text, std::int64_t total) override;
    void OnFileCounted(const CountedFile& file) override;
    void OnFileFailure(const FileFailure& failure) override;
    void OnJobFinished(const JobEnd& end) override;
    void OnStillCounting() override;
    bool StopRequested() override { return m_bQuitRequested; }

    // Pushes the newest report to the view now, when it has not reached it yet.
    void FlushDisplay();

    // The texts of the newest report or status change, whether or not they have reached the view.
    const std::string& StatusText() const { return m_strStatus; }
    std::string TotalText() const;
    bool IsJobRunning() const { return m_bRunning; }
    const std::vector<HeldCommand>& HeldInput() const { return m_vecHeld; }

    // Where the lines of the last ended count are; null before any count has ended.
    std::shared_ptr<const breakdown::CountBreakdown> LastBreakdown() const {
        return m_breakdown.Last();
    }

    // How often a running job repaints and lets the window system in (40 ms unless changed).
    void SetRefreshInterval(std::chrono::steady_clock::duration interval) {
        m_throttle.SetInterval(interval);
    }

private:
    class JobScope;

    bool Hold(HeldCommand command);  // true when a job runs and the command has to wait
    void Handle(HeldCommand command);
    void Start(int projectType);
    void Browse();
    void DropFiles(const std::vector<std::string>& paths);
    void Quit();
    void SetStatus(std::string_view text, std::string_view tip);
    void KeepAlive();

    DialogView& m_view;
    CountJob& m_job;
    ProgressTextReceiver& m_jobReceiver;
    RepaintThrottle m_throttle;

    std::string m_strStatus;          // the status bar's newest text
    std::string m_strTip;             // its tooltip: a file's whole path, else empty
    bool m_bCompletionNext = false;   // the next report is the completion report
    std::string m_strTotal;           // the total's text in the view
    std::int64_t m_nReportTotal = 0;  // the newest report's total, formatted only when shown
    bool m_bDisplayStale = false;     // a report has not reached the view yet

    bool m_bRunning = false;
    bool m_bQuitRequested = false;       // Quit came during the job: it stops, and the dialog ends
    bool m_bEnded = false;               // the dialog was ended: held input left is dropped
    std::string m_strFailure;            // why the last job failed, for the tooltip of "Failed!"
    std::vector<HeldCommand> m_vecHeld;  // input that came in during a job, in order
    std::string m_strRoot;               // the chosen folder or dropped item, as shown
    breakdown::LastBreakdown m_breakdown;
};

}  // namespace mirrel::presenter
