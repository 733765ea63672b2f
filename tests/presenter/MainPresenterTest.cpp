// The main window's rules, on a view that records what it was told, a scripted job and a clock the
// test moves: first texts, Start and its checks, what each report shows, choosing the root, the
// input held during a job, and the bounded repaint. No tree is walked, so this runs under Wine too.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/progress/JobFailure.h"
#include "engine/progress/ProgressTexts.h"
#include "mirrel/Version.h"
#include "platform/Paths.h"
#include "presenter/DialogView.h"
#include "presenter/MainPresenter.h"
#include "presenter/ReportRelay.h"
#include "tests/presenter/ScriptedJob.h"

namespace {

using mirrel::FileErrorCause;
using mirrel::JobFailure;
using mirrel::presenter::DialogView;
using mirrel::presenter::HeldCommand;
using mirrel::presenter::MainPresenter;
using mirrel::testing::Fail;
using mirrel::testing::File;
using mirrel::testing::Pulse;
using mirrel::testing::ScriptedJob;
using mirrel::testing::Unreadable;
using Events = std::vector<std::string>;
using Reason = JobFailure::Reason;
using namespace std::chrono_literals;

// The root of a directory's whole tree on this system.
std::string TreeOf(const std::string& directory) {
    return directory + std::string(mirrel::platform::kAllEntriesSuffix);
}

// Everything the presenter asked of its window, as one stream of "what: text" lines.
class RecordingView final : public DialogView {
public:
    void SetProjectTypes(const std::vector<std::string_view>& labels, int selected) override {
        std::string line = "types:";
        for (std::string_view label : labels) line += " [" + std::string(label) + "]";
        events.push_back(line + " selected " + std::to_string(selected));
        type = selected;
    }
    int SelectedProjectType() const override { return type; }
    void SetStatusText(std::string_view text) override { Note("status", text); }
    void SetTotalText(std::string_view text) override { Note("total", text); }
    void SetPathText(std::string_view text) override { Note("path", text); }
    void SetStatusTip(std::string_view text) override { Note("tip", text); }
    void SetBusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void ShowMessage(std::string_view text) override { Note("box", text); }
    std::optional<std::string> ChooseDirectory(std::string_view title) override {
        Note("choose", title);
        return chosen;
    }
    void LetWindowSystemIn() override {
        events.push_back("pump");
        if (onPump) onPump();
    }
    void PostHeldInput() override { events.push_back("post"); }
    void EndDialog() override { events.push_back("end"); }
    void ShowHelp() override { events.push_back("help"); }

    void Note(const char* what, std::string_view text) {
        events.push_back(std::string(what) + ": " + std::string(text));
    }
    // The events since the last call.
    Events Take() { return std::exchange(events, {}); }
    // The texts alone: without the times the window system was let in (they also come between
    // reports), the cursor and the tips.
    Events TakeShown() {
        Events shown;
        for (std::string& event : Take()) {
            if (event != "pump" && event != "busy" && event != "idle" &&
                event.rfind("tip:", 0) != 0) {
                shown.push_back(std::move(event));
            }
        }
        return shown;
    }
    // The events of one kind, from all since the last call.
    Events TakeOnly(const std::vector<std::string>& prefixes) {
        Events only;
        for (std::string& event : Take()) {
            for (const std::string& prefix : prefixes) {
                if (event.rfind(prefix, 0) == 0) {
                    only.push_back(std::move(event));
                    break;
                }
            }
        }
        return only;
    }

    Events events;
    int type = 0;
    std::optional<std::string> chosen;
    std::function<void()> onPump;  // input that arrives while the window system is let in
};

// The presenter with the test between it and the job: each report moves the clock by `perReport`,
// each pulse by `perPulse`, and what the presenter keeps for display is noted after each report.
class PresenterTest : public ::testing::Test, public mirrel::presenter::ReportRelay {
public:
    PresenterTest() : ReportRelay(presenter), presenter(view, job, this, [this] { return now; }) {
        presenter.OnInitDialog();
        view.Take();
    }

    void OnCountProgress(const std::string& text, std::int64_t total) override {
        now += perReport;
        ReportRelay::OnCountProgress(text, total);
        kept.emplace_back(presenter.StatusText(), presenter.TotalText());
        if (onReport) onReport(kept.size());
    }
    void OnStillCounting() override {
        now += perPulse;
        ReportRelay::OnStillCounting();
    }

    void Choose(const std::string& directory) {
        view.chosen = directory;
        presenter.OnBrowse();
    }
    void StartJob(int type) {
        view.type = type;
        presenter.OnStart();
    }

    RecordingView view;
    ScriptedJob job;
    std::chrono::steady_clock::time_point now{};
    std::chrono::steady_clock::duration perReport = 0ms;
    std::chrono::steady_clock::duration perPulse = 0ms;
    std::vector<std::pair<std::string, std::string>> kept;
    std::function<void(std::size_t reports)> onReport;
    MainPresenter presenter;
};

TEST(PresenterFirstTexts, ListPromptPathPromptCreditLineAndEmptyTotal) {
    RecordingView view;
    ScriptedJob job;
    MainPresenter presenter(view, job);
    presenter.OnInitDialog();
    EXPECT_EQ(view.TakeShown(),
              (Events{"types: [Project type...] [C++ || C] [C#] [JAVA] [VB] [Assembler] selected 0",
                      "path: Please choose a directory...",
                      "status: Mirrel " MIRREL_VERSION " - counts the lines of your sources",
                      "total: "}));
    EXPECT_EQ(presenter.TotalText(), "");
}

// ---------------------------------------------------------------------------------------------
// Start

TEST_F(PresenterTest, StartWithoutAProjectTypeOnlyAsksForOneEvenWithoutDirectory) {
    job.script = {File("/src/a.cpp", 1)};
    for (int type : {0, -1}) {  // the prompt selected; an empty list selects nothing
        SCOPED_TRACE(type);
        StartJob(type);
        EXPECT_EQ(view.TakeShown(), Events{"box: Choose Your Project Type!!!"});
    }
    Choose("/src");
    view.Take();
    StartJob(0);
    EXPECT_EQ(view.TakeShown(), Events{"box: Choose Your Project Type!!!"});
    EXPECT_TRUE(job.runs.empty());
}

// A job that fails before its first report (no directory chosen, say) leaves the empty total.
TEST_F(PresenterTest, JobFailingBeforeAnyReportSaysFailedQuietlyAndLeavesTheTotal) {
    job.script = {Fail({Reason::NoRoot, {}, 0})};
    StartJob(2);
    EXPECT_EQ(view.TakeShown(), Events{"status: Failed!"});
    EXPECT_EQ(job.runs, std::vector<int>{2});
    EXPECT_EQ(presenter.TotalText(), "");
}

// ---------------------------------------------------------------------------------------------
// What each report shows

TEST_F(PresenterTest, EveryReportShowsItsFileThenTheTotalBeforeIt) {
    job.script = {File("/t/a.cpp", 3), Pulse(), File("/t/sub/b.h", 4)};
    presenter.SetRefreshInterval(0ms);
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: /t/a.cpp", "total: 0", "status: /t/sub/b.h",
                                        "total: 3", "status: Complete!", "total: 7"}));
    EXPECT_EQ(presenter.StatusText(), "Complete!");
}

TEST_F(PresenterTest, JobWithoutFilesCompletesWithZero) {
    job.script = {Pulse(), Pulse()};  // entries were walked, none admitted
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: Complete!", "total: 0"}));
}

TEST_F(PresenterTest,
       FailedJobShowsFailedWithTheLastReportsTotalAndTheNextJobKeepsItUntilItsFirstReport) {
    job.script = {File("/t/a.cpp", 2), File("/t/sub/b.cpp", 1),
                  Fail({Reason::CannotList, "/t/sub/loop", 40})};
    presenter.SetRefreshInterval(0ms);
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: /t/a.cpp", "total: 0", "status: /t/sub/b.cpp",
                                        "total: 2", "status: Failed!"}));
    EXPECT_EQ(presenter.TotalText(), "2");  // without the last file's line

    // Nothing is reset when the next job starts: its first report changes the total.
    job.script = {File("/u/c.cpp", 1)};
    StartJob(1);
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: /u/c.cpp", "total: 0", "status: Complete!", "total: 1"}));
}

TEST_F(PresenterTest, FileFailureBoxComesAfterItsReportHasReachedTheWindow) {
    job.script = {File("/t/a.cpp", 2), Unreadable("/t/gone.cpp", FileErrorCause::fileNotFound),
                  File("/t/b.cpp", 1)};
    presenter.SetRefreshInterval(1h);  // no repaint of its own
    StartJob(1);
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: /t/gone.cpp", "total: 2", "box: /t/gone.cpp was not found.",
                      "status: Complete!", "total: 3"}));
}

// ---------------------------------------------------------------------------------------------
// The bounded repaint

TEST_F(PresenterTest, RunningJobRepaintsAndLetsTheWindowSystemInOncePerInterval) {
    for (int i = 0; i < 40; ++i) job.script.push_back(File("/t/f" + std::to_string(i) + ".h", 1));
    perReport = 10ms;  // 41 reports, the completion included, over 410 ms
    StartJob(1);
    const Events events = view.TakeOnly({"status", "total", "pump"});
    std::vector<std::string> statuses;
    int pumps = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        pumps += events[i] == "pump";
        if (events[i].rfind("status: ", 0) == 0) statuses.push_back(events[i].substr(8));
    }
    // At 40, 80, ... 400 ms the newest report is shown and the window system let in; the end of
    // the job shows the completion.
    EXPECT_EQ(pumps, 10);
    ASSERT_EQ(statuses.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(statuses[i], kept[4 * i + 3].first) << i;
    EXPECT_EQ(Events(events.end() - 2, events.end()), (Events{"status: Complete!", "total: 40"}));
}

TEST_F(PresenterTest, StoppedClockShowsOnlyTheLastReportButKeepsEachForDisplay) {
    job.script = {File("/t/a.cpp", 1), File("/t/sub/b.cpp", 2)};
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: Complete!", "total: 3"}));
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                        {"/t/a.cpp", "0"}, {"/t/sub/b.cpp", "1"}, {"Complete!", "3"}}));
}

// A file that takes long to read gives no report, only pulses: on the same clock they bring its
// report to the window and let the window system in.
TEST_F(PresenterTest, PulsesBetweenReportsKeepTheWindowAlive) {
    job.script = {File("/t/big.cpp", 9)};
    job.script.insert(job.script.end(), 8, Pulse());
    perPulse = 20ms;
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"status", "total", "pump"}),
              (Events{"status: /t/big.cpp", "total: 0", "pump", "pump", "pump", "pump",
                      "status: Complete!", "total: 9"}));
}

// ---------------------------------------------------------------------------------------------
// Choosing the root

TEST_F(PresenterTest, BrowseShowsThePathAndStoresItsTreeAndCancelKeepsTheChoice) {
    Choose("/src/project");
    EXPECT_EQ(view.TakeShown(),
              (Events{"choose: Please choose a directory...", "path: /src/project"}));
    EXPECT_EQ(job.root, TreeOf("/src/project"));
    Choose("/");
    EXPECT_EQ(job.root, TreeOf("/"));

    view.chosen.reset();
    presenter.OnBrowse();
    EXPECT_EQ(view.TakeShown(), (Events{"choose: Please choose a directory...", "path: /",
                                        "choose: Please choose a directory..."}));
    EXPECT_EQ(job.root, TreeOf("/"));
}

// A folder made for one test with the standard library, so that it exists on either system.
class TempFolder {
public:
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("mirrel-presenter-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// The item's path is cut as the window takes it, and its root follows what the item is (the
// cases of the drop rules are DropRulesTest's).
TEST_F(PresenterTest, DropOfOneItemShowsItsPathAndStoresItsRoot) {
    const TempFolder folder;
    std::string deep = "/missing";
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    struct Case {
        const char* what;
        std::string dropped, path, root;
    };
    for (const Case& c :
         {Case{"folder", folder.Path(), folder.Path(), TreeOf(folder.Path())},
          Case{"item that does not exist", "/missing/a.cpp", "/missing/a.cpp", "/missing/a.cpp"},
          Case{"path over 259 characters", deep, deep.substr(0, 259), deep.substr(0, 259)}}) {
        SCOPED_TRACE(c.what);
        presenter.OnDropFiles({c.dropped});
        EXPECT_EQ(view.TakeShown(), Events{"path: " + c.path});
        EXPECT_EQ(job.root, c.root);
    }
}

TEST_F(PresenterTest, DropOfTwoItemsIsRefusedAndChangesNothing) {
    Choose("/src");
    view.Take();
    presenter.OnDropFiles({"/a", "/b"});
    presenter.OnDropFiles({});  // nothing usable in the drop
    EXPECT_EQ(view.TakeShown(), Events{"box: Just can prase only one directory!"});
    EXPECT_EQ(job.root, TreeOf("/src"));
}

// ---------------------------------------------------------------------------------------------
// Input during a job

TEST_F(PresenterTest, HelpAndQuitOutsideAJobActAtOnce) {
    presenter.OnHelp();
    presenter.OnQuit();
    EXPECT_EQ(view.TakeShown(), (Events{"help", "end"}));
}

// Commands given during a job wait for its end and run in their order; a held Start counts with
// the type that was selected when it was pressed.
TEST_F(PresenterTest, InputDuringAJobIsHeldAndHandledInOrderAfterIt) {
    job.script = {File("/t/a.java", 1), File("/t/b.java", 2)};
    Choose("/t");
    presenter.SetRefreshInterval(0ms);
    std::vector<std::string> rootsDuringJob;
    onReport = [&](std::size_t reports) {
        if (reports == 1) {
            view.chosen = "/next";
            presenter.OnBrowse();
            presenter.OnDropFiles({"/dropped/c.asm"});
            presenter.OnHelp();
            view.type = 5;
            presenter.OnStart();
            view.type = 2;  // chosen after Start was pressed
        }
        rootsDuringJob.push_back(job.root);
    };
    view.Take();
    StartJob(3);
    onReport = nullptr;
    EXPECT_EQ(view.TakeShown(), (Events{"status: /t/a.java", "total: 0", "status: /t/b.java",
                                        "total: 1", "status: Complete!", "total: 3", "post"}));
    EXPECT_EQ(rootsDuringJob, std::vector<std::string>(3, TreeOf("/t")));
    EXPECT_FALSE(presenter.IsJobRunning());
    EXPECT_EQ(presenter.HeldInput(),
              (std::vector<HeldCommand>{{HeldCommand::Kind::Browse, {}, 0},
                                        {HeldCommand::Kind::Drop, {"/dropped/c.asm"}, 0},
                                        {HeldCommand::Kind::Help, {}, 0},
                                        {HeldCommand::Kind::Start, {}, 5}}));

    job.script = {File("/dropped/c.asm", 3)};
    presenter.RunHeldInput();
    EXPECT_EQ(view.TakeShown(), (Events{"choose: Please choose a directory...", "path: /next",
                                        "path: /dropped/c.asm", "help", "status: /dropped/c.asm",
                                        "total: 0", "status: Complete!", "total: 3"}));
    EXPECT_EQ(job.root, "/dropped/c.asm");
    EXPECT_EQ(job.runs, (std::vector<int>{3, 5}));
    EXPECT_TRUE(presenter.HeldInput().empty());
}

// Quit, Esc or the close box during a job abandon it at the next report or pulse and end the
// dialog; what was held is dropped, and nothing says "Failed!".
TEST_F(PresenterTest, QuitDuringAJobStopsItAndEndsTheDialog) {
    for (int i = 0; i < 6; ++i) job.script.push_back(File("/t/f" + std::to_string(i) + ".cs", 1));
    Choose("/t");
    presenter.SetRefreshInterval(0ms);
    onReport = [&](std::size_t reports) {
        if (reports != 2) return;
        presenter.OnDropFiles({"/held"});
        presenter.OnQuit();
        presenter.OnBrowse();
    };
    view.Take();
    StartJob(2);
    onReport = nullptr;
    EXPECT_EQ(kept.size(), 2u);  // no report after the Quit
    EXPECT_EQ(job.ends, std::vector<Reason>{Reason::Stopped});
    const Events events = view.TakeShown();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "end");
    for (const std::string& event : events) EXPECT_NE(event, "status: Failed!");
    for (const std::string& event : events) EXPECT_NE(event, "post");
    EXPECT_TRUE(presenter.HeldInput().empty());
    EXPECT_EQ(job.root, TreeOf("/t"));

    // Shown again, the dialog counts as before.
    StartJob(2);
    EXPECT_EQ(presenter.StatusText(), "Complete!");
    EXPECT_EQ(presenter.TotalText(), "6");
}

// A job that reads one large file reports nothing for a long time: a Quit that comes in while
// a pulse lets the window system in stops it there.
TEST_F(PresenterTest, QuitWhileAJobOnlyPulsesStopsItAtThatPulse) {
    job.script = {File("/t/big.cpp", 1)};
    job.script.insert(job.script.end(), 1000, Pulse());
    job.script.push_back(File("/t/next.cpp", 1));
    presenter.SetRefreshInterval(0ms);
    int pumps = 0;
    view.onPump = [&] {
        if (++pumps == 3) presenter.OnQuit();
    };
    StartJob(1);
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(job.ends, std::vector<Reason>{Reason::Stopped});
    EXPECT_EQ(view.events.back(), "end");
    EXPECT_EQ(presenter.StatusText(), "/t/big.cpp");
}

TEST_F(PresenterTest, QuitDuringAHeldJobDropsTheCommandsAfterIt) {
    job.script = {File("/t/a.h", 1)};
    Choose("/t");
    presenter.SetRefreshInterval(0ms);
    onReport = [&](std::size_t reports) {
        if (reports == 1) {
            presenter.OnStart();
            presenter.OnDropFiles({"/after"});
        } else if (reports == 3) {  // during the held job
            presenter.OnQuit();
        }
    };
    StartJob(1);
    view.Take();
    presenter.RunHeldInput();
    const Events events = view.TakeShown();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(job.root, TreeOf("/t"));
    EXPECT_EQ(job.ends, (std::vector<Reason>{Reason::None, Reason::Stopped}));
}

TEST_F(PresenterTest, InputDuringAHeldJobWaitsBehindTheCommandsHeldBeforeIt) {
    job.script = {File("/t/a.vb", 1)};
    Choose("/t");
    presenter.SetRefreshInterval(0ms);
    onReport = [&](std::size_t reports) {
        if (reports == 1) {
            presenter.OnStart();
            presenter.OnDropFiles({"/first"});
        } else if (reports == 3) {  // during the held job
            presenter.OnDropFiles({"/second"});
        }
    };
    StartJob(4);
    view.Take();
    presenter.RunHeldInput();
    EXPECT_EQ(view.TakeShown(), (Events{"status: /t/a.vb", "total: 0", "status: Complete!",
                                        "total: 1", "post", "path: /first"}));
    presenter.RunHeldInput();
    EXPECT_EQ(view.TakeShown(), Events{"path: /second"});
}

// ---------------------------------------------------------------------------------------------
// The busy cursor and the status bar's tip

TEST_F(PresenterTest, BusyCursorForTheWholeJobButNotWhileABoxWaitsForTheUser) {
    job.script = {Unreadable("/t/gone.cpp", FileErrorCause::fileNotFound)};
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"busy", "idle", "box"}),
              (Events{"busy", "idle", "box: /t/gone.cpp was not found.", "busy", "idle"}));
    StartJob(0);  // no job: the cursor stays
    EXPECT_EQ(view.TakeOnly({"busy", "idle"}), Events{});
}

TEST_F(PresenterTest, StatusTipIsTheWholePathOfTheFileShownOrWhyTheJobFailed) {
    presenter.SetRefreshInterval(0ms);

    job.script = {Fail({Reason::NoRoot, {}, 0})};
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"status", "tip"}),
              (Events{"status: Failed!", "tip: no directory was chosen"}));

    job.script = {File("/t/a.cpp", 1)};
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"tip"}), (Events{"tip: /t/a.cpp", "tip: "}));

    job.script = {File("/t/a.cpp", 1), Fail({Reason::PathTooLong, "/t/deep", 0})};
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"tip"}),
              (Events{"tip: /t/a.cpp",
                      "tip: /t/deep could not be listed: the path has 260 characters or more"}));
}

// ---------------------------------------------------------------------------------------------
// The breakdown of the last count

TEST_F(PresenterTest, TheLastEndedCountKeepsItsBreakdownCompleteOrFailed) {
    EXPECT_EQ(presenter.LastBreakdown(), nullptr);  // nothing to show before a count
    Choose("/t");
    job.script = {File("/t/a.cpp", 3), File("/t/sub/b.h", 4),
                  Unreadable("/t/sub/c.h", mirrel::FileErrorCause::fileNotFound)};
    StartJob(1);
    auto breakdown = presenter.LastBreakdown();
    ASSERT_NE(breakdown, nullptr);
    EXPECT_EQ(breakdown->tree.Root(), "/t");
    EXPECT_EQ(breakdown->tree.FolderCount(), 2u);
    EXPECT_EQ(breakdown->Summary(), "3 files, 7 lines, C++ || C: Complete!");

    // A failed count shows the files whose lines the Total shows, and why it failed. The Total
    // is that of the last report, which leaves out the file the report named.
    struct Case {
        std::vector<mirrel::testing::ScriptStep> script;
        std::string total, summary;
    };
    const std::string why = ": Failed: /t/deep could not be listed: the path has 260 characters "
                            "or more";
    const Case failed[] = {
        {{File("/t/a.cpp", 10), Fail({Reason::PathTooLong, "/t/deep", 0})}, "0",
         "0 files, 0 lines, C#" + why},
        {{File("/t/a.cpp", 3), File("/t/sub/b.h", 2), Fail({Reason::PathTooLong, "/t/deep", 0})},
         "3", "1 file, 3 lines, C#" + why},
    };
    for (const Case& c : failed) {
        job.script = c.script;
        StartJob(2);
        breakdown = presenter.LastBreakdown();
        EXPECT_EQ(presenter.TotalText(), c.total);
        EXPECT_EQ(std::to_string(breakdown->tree.Lines(mirrel::breakdown::kRootFolder)), c.total);
        EXPECT_EQ(breakdown->Summary(), c.summary);
        EXPECT_FALSE(breakdown->complete);
    }
}

}  // namespace
