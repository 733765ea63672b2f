#include "MainPresenter.h"

#include <utility>

#include "engine/types/ProjectTypes.h"
#include "engine/walk/SearchPattern.h"
#include "presenter/DialogTexts.h"
#include "presenter/DropRules.h"

namespace mirrel::presenter {

// Marks a job as running for its lifetime, with the busy cursor. Whichever way it ends, the
// newest report reaches the view, and what the user asked for meanwhile is handled after it
// unless the user quit.
class MainPresenter::JobScope {
public:
    explicit JobScope(MainPresenter& presenter) : m_presenter(presenter) {
        m_presenter.m_bRunning = true;
        m_presenter.m_bQuitRequested = false;
        m_presenter.m_throttle.Restart();
        m_presenter.m_view.SetBusy(true);
    }
    ~JobScope() {
        m_presenter.FlushDisplay();
        m_presenter.m_bRunning = false;
        m_presenter.m_view.SetBusy(false);
        if (m_presenter.m_bQuitRequested) {
            m_presenter.m_vecHeld.clear();
        } else if (!m_presenter.m_vecHeld.empty()) {
            m_presenter.m_view.PostHeldInput();
        }
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    MainPresenter& m_presenter;
};

MainPresenter::MainPresenter(DialogView& view, CountJob& job, ProgressTextReceiver* jobReceiver,
                             Clock clock)
    : m_view(view),
      m_job(job),
      m_jobReceiver(jobReceiver != nullptr ? *jobReceiver : *this),
      m_throttle(std::move(clock)) {}

void MainPresenter::OnInitDialog() {
    std::vector<std::string_view> labels{kProjectTypePrompt};
    for (const ProjectTypeInfo& type : kProjectTypes) labels.push_back(type.label);
    m_view.SetProjectTypes(labels, 0);
    m_view.SetPathText(kChooseDirectoryText);
    SetStatus(kCreditLine, {});
    m_strTotal.clear();
    m_view.SetTotalText(m_strTotal);
}

bool MainPresenter::Hold(HeldCommand command) {
    if (!m_bRunning) return false;
    m_vecHeld.push_back(std::move(command));
    return true;
}

void MainPresenter::OnStart() {
    // The type is read when Start is pressed, so that a Start held during a job runs with the
    // type that was selected then.
    const int projectType = m_view.SelectedProjectType();
    if (!Hold({HeldCommand::Kind::Start, {}, projectType})) Start(projectType);
}

// During a job Quit is not held: waiting for the end of a count of a huge tree would keep the
// user waiting for minutes. The job is abandoned at its next report or pulse; it has written
// nothing, so nothing is lost.
void MainPresenter::OnQuit() {
    if (m_bRunning) {
        m_bQuitRequested = true;
        return;
    }
    Quit();
}

void MainPresenter::OnBrowse() {
    if (!Hold({HeldCommand::Kind::Browse, {}})) Browse();
}

void MainPresenter::OnDropFiles(std::vector<std::string> paths) {
    if (paths.empty()) return;
    // The drop's data goes with its event, so the paths are taken now even when they have to wait.
    if (!Hold({HeldCommand::Kind::Drop, paths})) DropFiles(paths);
}

void MainPresenter::OnHelp() {
    if (!Hold({HeldCommand::Kind::Help, {}})) m_view.ShowHelp();
}

void MainPresenter::RunHeldInput() {
    std::vector<HeldCommand> commands = std::exchange(m_vecHeld, {});
    m_bEnded = false;
    for (HeldCommand& command : commands) {
        // A held Start runs its job here; what comes in during it waits behind these commands,
        // and a Quit during it ends everything.
        if (!Hold(command)) Handle(std::move(command));
        if (m_bEnded) return;
    }
}

void MainPresenter::Handle(HeldCommand command) {
    switch (command.kind) {
        case HeldCommand::Kind::Start:
            Start(command.projectType);
            break;
        case HeldCommand::Kind::Browse:
            Browse();
            break;
        case HeldCommand::Kind::Drop:
            DropFiles(command.paths);
            break;
        case HeldCommand::Kind::Help:
            m_view.ShowHelp();
            break;
    }
}

void MainPresenter::Start(int projectType) {
    // The type is checked first, also when no directory has been chosen.
    if (projectType < kFirstProjectType) {
        m_view.ShowMessage(kChooseTypeText);
        return;
    }
    bool complete = false;
    m_strFailure.clear();
    m_breakdown.Begin(m_strRoot, projectType);
    {
        JobScope job(*this);
        complete = m_job.Run(projectType, m_jobReceiver);
    }
    m_breakdown.End(complete, m_strFailure);
    if (m_bQuitRequested) {
        Quit();
        return;
    }
    // After a complete job the completion report has shown "Complete!" and the final total.
    if (!complete) SetStatus(kFailedText, m_strFailure);
}

void MainPresenter::Quit() {
    m_bQuitRequested = false;
    m_bEnded = true;
    m_view.EndDialog();
}

void MainPresenter::Browse() {
    const std::optional<std::string> chosen = m_view.ChooseDirectory(kChooseDirectoryText);
    if (!chosen) return;
    m_view.SetPathText(*chosen);
    m_strRoot = *chosen;
    m_job.SetRoot(PatternForDirectory(*chosen));  // "/" gives "//*", which the walk folds
}

void MainPresenter::DropFiles(const std::vector<std::string>& paths) {
    if (paths.size() > 1) {
        m_view.ShowMessage(kOneItemOnlyText);
        return;
    }
    const std::string path = DroppedItemPath(paths.front());
    m_view.SetPathText(path);
    m_strRoot = path;
    m_job.SetRoot(RootForDroppedItem(path));
}

void MainPresenter::SetStatus(std::string_view text, std::string_view tip) {
    m_strStatus.assign(text);
    m_view.SetStatusText(m_strStatus);
    m_view.SetStatusTip(tip);
}

void MainPresenter::OnCountProgress(const std::string& text, std::int64_t total) {
    m_strStatus.assign(text);
    // A file's whole path, since the bar may shorten it; the completion report has no tip.
    if (m_bCompletionNext) {
        m_strTip.clear();
    } else {
        m_strTip.assign(text);
    }
    m_bCompletionNext = false;
    m_nReportTotal = total;
    m_bDisplayStale = true;
    if (!m_bRunning) {
        FlushDisplay();
        return;
    }
    KeepAlive();
}

void MainPresenter::OnFileFailure(const FileFailure& failure) {
    FlushDisplay();  // the box comes after its file's report has been painted
    // The job waits for the user here, so the cursor must not say otherwise.
    if (m_bRunning) m_view.SetBusy(false);
    m_view.ShowMessage(FailureMessage(failure));
    if (m_bRunning) m_view.SetBusy(true);
}

void MainPresenter::OnFileCounted(const CountedFile& file) {
    ProgressTextReceiver::OnFileCounted(file);
    m_breakdown.Add(file.path, file.lines, file.failure != nullptr,
                    file.failure ? FailureMessage(*file.failure) : std::string());
}

void MainPresenter::OnJobFinished(const JobEnd& end) {
    if (end.complete) {
        m_bCompletionNext = true;
    } else {
        m_strFailure = JobFailureText(end.failure);
    }
}

void MainPresenter::OnStillCounting() {
    if (m_bRunning) KeepAlive();
}

void MainPresenter::FlushDisplay() {
    if (!m_bDisplayStale) return;
    m_bDisplayStale = false;
    // The file first, with its tip, then the total that comes before it.
    m_view.SetStatusText(m_strStatus);
    m_view.SetStatusTip(m_strTip);
    m_strTotal = std::to_string(m_nReportTotal);
    m_view.SetTotalText(m_strTotal);
}

std::string MainPresenter::TotalText() const {
    return m_bDisplayStale ? std::to_string(m_nReportTotal) : m_strTotal;
}

// Repaints and answers the window system now and then; input waits until the job has ended.
void MainPresenter::KeepAlive() {
    if (!m_throttle.Due()) return;
    FlushDisplay();
    m_view.LetWindowSystemIn();
    m_throttle.Restart();
}

}  // namespace mirrel::presenter
