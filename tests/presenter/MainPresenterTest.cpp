// The main window's rules, on a view that records what it was told and a clock the test moves:
// first texts, Start and its checks, what each report shows, choosing the root, the input held
// during a job, and the bounded repaint.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/LineCounter.h"
#include "engine/ProgressTexts.h"
#include "mirrel/Version.h"
#include "platform/Paths.h"
#include "presenter/DialogView.h"
#include "presenter/LineCounterJob.h"
#include "presenter/MainPresenter.h"
#include "presenter/PathElision.h"
#include "tests/support/TestTree.h"

namespace {

using mirrel::LineCounter;
using mirrel::presenter::DialogView;
using mirrel::presenter::HeldCommand;
using mirrel::presenter::MainPresenter;
using mirrel::testing::TempTree;
using Events = std::vector<std::string>;
using namespace std::chrono_literals;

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

// The presenter with the test between it and the job: each report moves the clock by `perReport`
// and notes what the presenter keeps for display right after it.
class PresenterTest : public ::testing::Test, public mirrel::ProgressTextReceiver {
public:
    PresenterTest() : presenter(view, job, this, [this] { return now; }) {
        presenter.OnInitDialog();
        view.Take();
    }

    void OnCountProgress(const std::string& text, std::int64_t total) override {
        now += perReport;
        presenter.OnCountProgress(text, total);
        kept.emplace_back(presenter.StatusText(), presenter.TotalText());
        if (onReport) onReport(kept.size());
    }
    void OnFileFailure(const mirrel::FileFailure& failure) override {
        presenter.OnFileFailure(failure);
    }
    void OnJobFinished(const mirrel::JobEnd& end) override { presenter.OnJobFinished(end); }
    void OnStillCounting() override { presenter.OnStillCounting(); }
    bool StopRequested() override { return presenter.StopRequested(); }

    void Choose(const std::string& directory) {
        view.chosen = directory;
        presenter.OnBrowse();
    }
    void StartJob(int type) {
        view.type = type;
        presenter.OnStart();
    }

    RecordingView view;
    LineCounter counter;
    mirrel::presenter::LineCounterJob job{counter};
    std::chrono::steady_clock::time_point now{};
    std::chrono::steady_clock::duration perReport = 0ms;
    std::vector<std::pair<std::string, std::string>> kept;
    std::function<void(std::size_t reports)> onReport;
    MainPresenter presenter;
};

TEST(PresenterFirstTexts, ListPromptPathPromptCreditLineAndEmptyTotal) {
    RecordingView view;
    LineCounter counter;
    mirrel::presenter::LineCounterJob job(counter);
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
    for (int type : {0, -1}) {  // the prompt selected; an empty list selects nothing
        SCOPED_TRACE(type);
        StartJob(type);
        EXPECT_EQ(view.TakeShown(), Events{"box: Choose Your Project Type!!!"});
        EXPECT_EQ(counter.ProjectType(), 0);
    }
    TempTree tree;
    tree.File("a.cpp", "1\n");
    Choose(tree.Root());
    view.Take();
    StartJob(0);
    EXPECT_EQ(view.TakeShown(), Events{"box: Choose Your Project Type!!!"});
}

TEST_F(PresenterTest, StartWithoutDirectoryFailsQuietlyAndLeavesTheTotal) {
    StartJob(2);
    EXPECT_EQ(view.TakeShown(), Events{"status: Failed!"});
    EXPECT_EQ(counter.ProjectType(), 2);
    EXPECT_EQ(presenter.TotalText(), "");
}

// ---------------------------------------------------------------------------------------------
// What each report shows

TEST_F(PresenterTest, EveryReportShowsItsFileThenTheTotalBeforeIt) {
    TempTree tree;
    const std::string a = tree.File("a.cpp", "1\n2\n3\n");
    tree.File("skip.txt", "1\n");
    Choose(tree.Root());
    view.Take();
    presenter.SetRefreshInterval(0ms);
    StartJob(1);
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: " + a, "total: 0", "status: Complete!", "total: 3"}));
    EXPECT_EQ(presenter.StatusText(), "Complete!");
}

TEST_F(PresenterTest, TreeWithoutAdmittedFilesCompletesWithZero) {
    TempTree tree;
    tree.File("a.Cpp", "1\n");
    Choose(tree.Root());
    view.Take();
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: Complete!", "total: 0"}));
}

TEST_F(PresenterTest,
       FailedJobShowsFailedWithTheLastReportsTotalAndTheNextJobKeepsItUntilItsFirstReport) {
    TempTree bad;
    bad.File("a.cpp", "1\n2\n");
    const std::string b = bad.File("sub/b.cpp", "1\n");
    ASSERT_EQ(::symlink("loop", bad.Path("sub/loop").c_str()), 0);  // cannot be listed
    Choose(bad.Root());
    presenter.SetRefreshInterval(0ms);
    view.Take();
    StartJob(1);
    const Events events = view.TakeShown();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(Events(events.end() - 3, events.end()),
              (Events{"status: " + b, "total: 2", "status: Failed!"}));
    EXPECT_EQ(presenter.TotalText(), "2");  // without the last file's line

    // Nothing is reset when the next job starts: its first report changes the total.
    TempTree good;
    const std::string c = good.File("c.cpp", "1\n");
    Choose(good.Root());
    view.Take();
    StartJob(1);
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: " + c, "total: 0", "status: Complete!", "total: 1"}));
}

TEST_F(PresenterTest, FileFailureBoxComesAfterItsReportHasReachedTheWindow) {
    TempTree tree;
    const std::string gone = tree.Path("gone.cpp");
    ASSERT_EQ(::symlink("missing.cpp", gone.c_str()), 0);
    Choose(tree.Root());
    view.Take();
    presenter.SetRefreshInterval(1h);  // no repaint of its own
    StartJob(1);
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: " + gone, "total: 0", "box: " + gone + " was not found.",
                      "status: Complete!", "total: 0"}));
}

// ---------------------------------------------------------------------------------------------
// The bounded repaint

TEST_F(PresenterTest, RunningJobRepaintsAndLetsTheWindowSystemInOncePerInterval) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) tree.File("f" + std::to_string(i) + ".h", "x\n");
    Choose(tree.Root());
    view.Take();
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
    TempTree tree;
    const std::string a = tree.File("a.cpp", "1\n");
    const std::string b = tree.File("sub/b.cpp", "1\n2\n");
    Choose(tree.Root());
    view.Take();
    StartJob(1);
    EXPECT_EQ(view.TakeShown(), (Events{"status: Complete!", "total: 3"}));
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                        {a, "0"}, {b, "1"}, {"Complete!", "3"}}));
}

// ---------------------------------------------------------------------------------------------
// Choosing the root

TEST_F(PresenterTest, BrowseShowsThePathAndStoresItsTreeAndCancelKeepsTheChoice) {
    Choose("/src/project");
    EXPECT_EQ(view.TakeShown(),
              (Events{"choose: Please choose a directory...", "path: /src/project"}));
    EXPECT_EQ(counter.Root(), "/src/project/*");
    Choose("/");
    EXPECT_EQ(counter.Root(), "//*");

    view.chosen.reset();
    presenter.OnBrowse();
    EXPECT_EQ(view.TakeShown(), (Events{"choose: Please choose a directory...", "path: /",
                                        "choose: Please choose a directory..."}));
    EXPECT_EQ(counter.Root(), "//*");
}

TEST_F(PresenterTest, DropOfOneItemShowsItsPathAndStoresItsRoot) {
    TempTree tree;
    const std::string folder = tree.Dir("folder");
    const std::string file = tree.File("folder/a.cpp", "1\n");
    const std::string hidden = tree.Dir(".hidden");
    std::string deep = tree.Root();
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    struct Case {
        const char* what;
        std::string dropped, path, root;
    };
    for (const Case& c :
         {Case{"folder", folder, folder, folder + "/*"}, Case{"file", file, file, file},
          Case{"hidden folder", hidden, hidden, hidden},
          Case{"path over 259 characters", deep, deep.substr(0, 259), deep.substr(0, 259)}}) {
        SCOPED_TRACE(c.what);
        presenter.OnDropFiles({c.dropped});
        EXPECT_EQ(view.TakeShown(), Events{"path: " + c.path});
        EXPECT_EQ(counter.Root(), c.root);
    }
}

TEST_F(PresenterTest, DropOfTwoItemsIsRefusedAndChangesNothing) {
    Choose("/src");
    view.Take();
    presenter.OnDropFiles({"/a", "/b"});
    presenter.OnDropFiles({});  // nothing usable in the drop
    EXPECT_EQ(view.TakeShown(), Events{"box: Just can prase only one directory!"});
    EXPECT_EQ(counter.Root(), "/src/*");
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
    TempTree tree;
    const std::string a = tree.File("a.java", "1\n");
    tree.File("b.asm", "1\n2\n");
    TempTree next;
    const std::string dropped = next.Dir("dropped");
    next.File("dropped/c.asm", "1\n2\n3\n");
    Choose(tree.Root());
    const std::string root = counter.Root();
    presenter.SetRefreshInterval(0ms);
    std::vector<std::string> rootsDuringJob;
    onReport = [&](std::size_t reports) {
        if (reports == 1) {
            view.chosen = next.Root();
            presenter.OnBrowse();
            presenter.OnDropFiles({dropped});
            presenter.OnHelp();
            view.type = 5;
            presenter.OnStart();
            view.type = 2;  // chosen after Start was pressed
        }
        rootsDuringJob.push_back(counter.Root());
    };
    view.Take();
    StartJob(3);
    onReport = nullptr;
    EXPECT_EQ(view.TakeShown(),
              (Events{"status: " + a, "total: 0", "status: Complete!", "total: 1", "post"}));
    EXPECT_EQ(rootsDuringJob, (std::vector<std::string>{root, root}));
    EXPECT_FALSE(presenter.IsJobRunning());
    EXPECT_EQ(presenter.HeldInput(),
              (std::vector<HeldCommand>{{HeldCommand::Kind::Browse, {}, 0},
                                        {HeldCommand::Kind::Drop, {dropped}, 0},
                                        {HeldCommand::Kind::Help, {}, 0},
                                        {HeldCommand::Kind::Start, {}, 5}}));

    presenter.RunHeldInput();
    EXPECT_EQ(view.TakeShown(),
              (Events{"choose: Please choose a directory...", "path: " + next.Root(),
                      "path: " + dropped, "help", "status: " + dropped + "/c.asm", "total: 0",
                      "status: Complete!", "total: 3"}));
    EXPECT_EQ(counter.Root(), dropped + "/*");
    EXPECT_EQ(counter.ProjectType(), 5);
    EXPECT_TRUE(presenter.HeldInput().empty());
}

// Quit, Esc or the close box during a job abandon it at once and end the dialog; what was held
// is dropped, and nothing says "Failed!".
TEST_F(PresenterTest, QuitDuringAJobStopsItAndEndsTheDialog) {
    TempTree tree;
    for (int i = 0; i < 6; ++i) tree.File("f" + std::to_string(i) + ".cs", "x\n");
    Choose(tree.Root());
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
    EXPECT_EQ(counter.Failure().reason, mirrel::JobFailure::Reason::Stopped);
    const Events events = view.TakeShown();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "end");
    for (const std::string& event : events) EXPECT_NE(event, "status: Failed!");
    for (const std::string& event : events) EXPECT_NE(event, "post");
    EXPECT_TRUE(presenter.HeldInput().empty());

    // Shown again, the dialog counts as before.
    StartJob(2);
    EXPECT_EQ(presenter.StatusText(), "Complete!");
    EXPECT_EQ(presenter.TotalText(), "6");
}

TEST_F(PresenterTest, QuitDuringAHeldJobDropsTheCommandsAfterIt) {
    TempTree tree;
    tree.File("a.h", "x\n");
    Choose(tree.Root());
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
    EXPECT_EQ(counter.Root(), tree.Root() + "/*");
}

TEST_F(PresenterTest, InputDuringAHeldJobWaitsBehindTheCommandsHeldBeforeIt) {
    TempTree tree;
    const std::string a = tree.File("a.vb", "1\n");
    Choose(tree.Root());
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
    EXPECT_EQ(view.TakeShown(), (Events{"status: " + a, "total: 0", "status: Complete!", "total: 1",
                                        "post", "path: /first"}));
    presenter.RunHeldInput();
    EXPECT_EQ(view.TakeShown(), Events{"path: /second"});
}

// ---------------------------------------------------------------------------------------------
// The busy cursor and the status bar's tip

TEST_F(PresenterTest, BusyCursorForTheWholeJobButNotWhileABoxWaitsForTheUser) {
    TempTree tree;
    const std::string gone = tree.Path("gone.cpp");
    ASSERT_EQ(::symlink("missing.cpp", gone.c_str()), 0);
    Choose(tree.Root());
    view.Take();
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"busy", "idle", "box"}),
              (Events{"busy", "idle", "box: " + gone + " was not found.", "busy", "idle"}));
    StartJob(0);  // no job: the cursor stays
    EXPECT_EQ(view.TakeOnly({"busy", "idle"}), Events{});
}

TEST_F(PresenterTest, StatusTipIsTheWholePathOfTheFileShownOrWhyTheJobFailed) {
    TempTree tree;
    const std::string a = tree.File("a.cpp", "1\n");
    presenter.SetRefreshInterval(0ms);

    StartJob(1);  // no directory yet
    EXPECT_EQ(view.TakeOnly({"status", "tip"}),
              (Events{"status: Failed!", "tip: no directory was chosen"}));

    Choose(tree.Root());
    view.Take();
    StartJob(1);
    EXPECT_EQ(view.TakeOnly({"tip"}), (Events{"tip: " + a, "tip: "}));

    ASSERT_EQ(::symlink("loop", tree.Path("loop").c_str()), 0);
    StartJob(1);
    const Events tips = view.TakeOnly({"tip"});
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.back(), "tip: " + tree.Path("loop") +
                               " could not be listed: Too many levels of symbolic links");
}

// ---------------------------------------------------------------------------------------------
// Shortening a path for the status bar

TEST(PathElision, KeepsTheStartAndTheWholeFileName) {
    const std::string e(mirrel::presenter::kEllipsis);
    struct Case {
        const char* what;
        std::string text;
        std::size_t room;  // characters
        std::string shown;
    };
    const std::string path = "/home/ann/projects/engine/src/main.cpp";  // 38 characters
    for (const Case& c : {
             Case{"fits", path, 38, path},
             Case{"directory shortened", path, 20, "/home/ann/" + e + "/main.cpp"},
             Case{"only the name fits", path, 10, e + "/main.cpp"},
             Case{"not even the name", path, 7, "/ho" + e + "cpp"},
             Case{"no slash", "Mirrel counts the lines", 9, "Mirr" + e + "ines"},
             Case{"no room at all", path, 0, ""},
             Case{"multibyte characters stay whole", "/d\xC3\xA9j\xC3\xA0/vu/caf\xC3\xA9.h", 11,
                  "/d\xC3\xA9" + e + "/caf\xC3\xA9.h"},
             Case{"a byte that is not UTF-8 is one character", "/\xFF\xFE\xFD\xFC/x.h", 7,
                  "/\xFF" + e + "/x.h"},
         }) {
        SCOPED_TRACE(c.what);
        const auto fits = [&](std::string_view text) {
            return mirrel::platform::DisplayLength(text) <= c.room;
        };
        EXPECT_EQ(mirrel::presenter::ElidePath(c.text, fits), c.shown);
    }
}

}  // namespace
