// The breakdown window's History view on real widgets: there only for a place in a git repository
// (a repository the test makes with git), counted only once it is shown, its last commit's totals
// those of the window's own count; the commit under the mouse; Stop; and the message of a
// history that cannot be counted. Histories the test scripts stand in where timing matters.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "report/HistoryChart.h"
#include "ui/MirrelDlg.h"
#include "ui/breakdown/BreakdownOpener.h"
#include "ui/breakdown/BreakdownWindow.h"
#include "ui/breakdown/HistoryChartWidget.h"
#include "ui/breakdown/HistoryView.h"

namespace {

namespace fs = std::filesystem;
using mirrel::HistoryPoint;
using mirrel::presenter::HistorySource;

// A shell whose message box and help do nothing, so the dialog and windows run without one.
class QuietShell : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view) override {}
    void ShowHelp() override {}
};

// The longest, in milliseconds, that each QTRY wait below gives a count to end before the test
// fails.
constexpr int kWaitMs = 20000;

// A history as the test tells it: these commits, then an end as asked.
struct Script {
    // The commits Run hands on, in this order.
    std::vector<HistoryPoint> points;
    // What Commits() reports as the whole history; it may be more than the points, as in "2 of 3"
    // or "2 of 50" below.
    std::size_t commits = 0;
    std::string openError;  // Open fails with this
    // Whole ends in success after the points, WaitForStop polls until the stop flag is set and
    // reports "stopped", and Fail reports a fixed read error.
    enum class End { Whole, WaitForStop, Fail } end = End::Whole;
};

// A HistorySource that plays a Script back, so HistoryView can be driven without git and with the
// test deciding when a count ends.
class ScriptedHistory final : public HistorySource {
public:
    explicit ScriptedHistory(Script script) : m_script(std::move(script)) {}
    // Copies the scripted open error out and succeeds only when it is empty.
    bool Open(std::string& error) override {
        error = m_script.openError;
        return error.empty();
    }
    std::size_t Commits() const override { return m_script.commits; }
    std::string Note() const override { return {}; }
    // Calls onPoint for each scripted point, one after another on whatever thread calls Run, then
    // ends as the script's End says.
    bool Run(const std::function<void(const HistoryPoint&)>& onPoint, const std::atomic<bool>& stop,
             std::string& error) override {
        for (const HistoryPoint& point : m_script.points) onPoint(point);
        switch (m_script.end) {
            case Script::End::Whole:
                return true;
            case Script::End::WaitForStop:
                while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                error = "stopped";
                return false;
            case Script::End::Fail:
                error = "commit 0123456789ab cannot be read: its object is missing";
                return false;
        }
        // Reached only by a value outside the three ends.
        return false;
    }

private:
    Script m_script;
};

// Builds one commit: a 40-character hash of a single letter from 'a' to 'f' picked by i % 6, a
// default summary "Commit i", a time one day later per step of i, one file, and a single part for
// src holding all its lines. For example Commit(1, 8) gives forty 'b's, "Commit 1" and base plus
// 86400 seconds.
HistoryPoint Commit(int i, std::int64_t lines, std::string summary = {}) {
    HistoryPoint point;
    point.commit = std::string(40, static_cast<char>('a' + i % 6));
    point.summary = summary.empty() ? "Commit " + std::to_string(i) : std::move(summary);
    point.commitTime = 1709632800 + i * 86400;
    point.files = 1;
    point.lines = lines;
    point.parts.push_back({"src", 1, lines, {}});
    return point;
}

// Ignores the bool and builds a fresh ScriptedHistory from its own copy of the script on every
// call, so each count replays the script from its start.
mirrel::presenter::HistorySourceMaker Scripted(Script script) {
    return [script](bool) { return std::make_unique<ScriptedHistory>(script); };
}

// Started is needed as well, because a view that was never started is not running either.
bool Ended(HistoryView& view) { return view.Started() && !view.Running(); }

class HistoryViewTest : public ::testing::Test {
public:
    // mkdtemp fills in the XXXXXX of the buffer in place. The chooser reads `counted` when Browse
    // is clicked, so CountAndOpen sets it first. The dialog must be shown and active, since Ctrl+B
    // is sent to it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirrel-history-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dlg.SetDirectoryChooser([this](QWidget*, const QString&) { return counted; });
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Creates the parent folders first; binary mode writes each "\n" as it stands.
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // git in `repo` with fixed names and dates, so that each commit is the same every run.
    static void Git(const fs::path& repo, const QStringList& arguments, int day = 0) {
        // The fixed base plus `day` whole days, with a fixed offset. Day 3, for example, is the
        // base plus 259200 seconds.
        const QString date = QString::number(1709632800 + day * 86400) + QStringLiteral(" +0100");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // System and user git settings are shut out, so only the -c options below set the name,
        // the email, the branch and the signing.
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
        environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
        environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
        QProcess git;
        git.setProcessEnvironment(environment);
        git.setWorkingDirectory(QString::fromStdString(repo.string()));
        git.start(QStringLiteral("git"),
                  QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.com", "-c",
                              "init.defaultBranch=main", "-c", "commit.gpgsign=false"} +
                      arguments);
        ASSERT_TRUE(git.waitForFinished(30000)) << arguments.join(' ').toStdString();
        ASSERT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    }
    // Returns `count` distinct declarations, one per line; Lines(2) is "int x0;\nint x1;\n".
    static std::string Lines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "int x" + std::to_string(i) + ";\n";
        return text;
    }
    // Four commits: src/ grows, lib/ comes and goes, a commit of a file of another type.
    fs::path MakeRepository() {
        const fs::path repo = fs::path(root) / "repo";
        fs::create_directories(repo);
        Git(repo, {"init", "-q"});
        Write(repo / "src/a.cpp", Lines(10));
        Git(repo, {"add", "-A"}, 0);
        // Markup, an ampersand and quotes, so that the plain-text display of a summary can be
        // checked.
        Git(repo, {"commit", "-q", "-m", "First <b>bold</b> & \"quoted\""}, 0);
        Write(repo / "src/b.h", Lines(5));
        Write(repo / "lib/c.cpp", Lines(20));
        Git(repo, {"add", "-A"}, 3);
        Git(repo, {"commit", "-q", "-m", "Second"}, 3);
        Write(repo / "notes.txt", Lines(7));
        Git(repo, {"add", "-A"}, 9);
        Git(repo, {"commit", "-q", "-m", "Third"}, 9);
        fs::remove(repo / "lib/c.cpp");
        Write(repo / "src/a.cpp", Lines(12));
        Git(repo, {"add", "-A"}, 30);
        Git(repo, {"commit", "-q", "-m", "Fourth"}, 30);
        return repo;
    }

    // Counts `place` as C++ || C through the dialog, then opens the breakdown with Ctrl+B. Returns
    // null when there is no opener or it made no window.
    BreakdownWindow* CountAndOpen(const fs::path& place) {
        counted = place.string();
        QTest::mouseClick(dlg.findChild<QPushButton*>("IDC_BROWSE"), Qt::LeftButton);
        dlg.findChild<QComboBox*>("IDC_PROJECT_TYPE")->setCurrentIndex(1);  // C++ || C
        QTest::mouseClick(dlg.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
        QCoreApplication::processEvents();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_B, Qt::ControlModifier);
        auto* opener = dlg.findChild<BreakdownOpener*>("BreakdownOpener");
        BreakdownWindow* window = opener != nullptr ? opener->Window() : nullptr;
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    QString Total() { return dlg.findChild<QLabel*>("IDC_TOTAL")->text(); }

    std::string root;
    std::string counted;
    QuietShell shell;
    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob job{counter};
    CMirrelDlg dlg{shell, job};
};

TEST_F(HistoryViewTest, OnlyARepositoryHasAHistoryCountedOnceItIsShown) {
    Write(fs::path(root) / "plain/a.cpp", Lines(3));
    BreakdownWindow* plain = CountAndOpen(fs::path(root) / "plain");
    ASSERT_NE(plain, nullptr);
    // A folder outside any repository gets neither a History view nor tabs.
    EXPECT_EQ(plain->History(), nullptr);
    EXPECT_EQ(plain->Tabs(), nullptr);
    plain->close();

    const fs::path repo = MakeRepository();
    BreakdownWindow* window = CountAndOpen(repo);
    ASSERT_NE(window, nullptr);
    HistoryView* history = window->History();
    // A window with no History view means this build has no git counting, so the rest is skipped
    // rather than failed.
    if (history == nullptr) GTEST_SKIP() << "this build counts no git";
    ASSERT_NE(window->Tabs(), nullptr);
    EXPECT_EQ(window->Tabs()->tabText(1), "History");
    EXPECT_EQ(window->Tabs()->currentIndex(), 0);  // the breakdown first
    // A short pause gives a count that starts too early the chance to show itself before Started
    // is checked.
    QTest::qWait(50);
    EXPECT_FALSE(history->Started());  // nothing counted before it is asked for

    // Showing the tab starts the count at once: Started is true on the very next line.
    window->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(history->Started());
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*history), kWaitMs);
    EXPECT_EQ(history->StatusText(), "4 commits: Complete!");
    const auto& points = history->Points();
    ASSERT_EQ(points.size(), 4u);
    // By folder, of the window's type: the last commit is the working tree the window counted.
    EXPECT_EQ(QString::number(points.back().lines), Total());
    // 12 lines of src/a.cpp plus 5 of src/b.h.
    EXPECT_EQ(points.back().lines, 17);
    EXPECT_EQ(points[1].lines, 35);
    EXPECT_EQ(points.front().summary, "First <b>bold</b> & \"quoted\"");
    const mirrel::report::HistoryChart* chart = history->Chart()->Chart();
    ASSERT_NE(chart, nullptr);
    // The third total equals the second because the only file added, notes.txt, is not of the
    // counted type.
    EXPECT_EQ(chart->Totals(), (std::vector<std::int64_t>{10, 35, 35, 17}));
    // Away from the chart, the details are the last commit's; over a commit, that commit's.
    EXPECT_TRUE(history->DetailsText().contains("2 files, 17 lines"))
        << history->DetailsText().toStdString();
    EXPECT_TRUE(history->DetailsText().contains("Fourth"));
    auto* details = history->findChild<QLabel*>("HistoryDetails");
    // Plain text, so the first summary's tags and ampersand show as written.
    EXPECT_EQ(details->textFormat(), Qt::PlainText);
    // PlaceOf(0) is the first commit's place on the chart; the mark follows the mouse event, hence
    // the QTRY wait.
    QTest::mouseMove(history->Chart(), history->Chart()->PlaceOf(0));
    QTRY_COMPARE(history->Chart()->Marked(), 0);
    EXPECT_TRUE(history->DetailsText().contains("First <b>bold</b> & \"quoted\""));
    EXPECT_TRUE(history->DetailsText().contains("1 file, 10 lines"));
    EXPECT_TRUE(history->DetailsText().contains("2024-03-05"));
    history->Chart()->setFocus();
    // Right moves the mark one commit on, to the second commit, the first that has lib.
    QTest::keyClick(history->Chart(), Qt::Key_Right);
    EXPECT_EQ(history->Chart()->Marked(), 1);
    EXPECT_TRUE(history->DetailsText().contains("lib: 20 lines"));

    // By language: every language, text files too.
    history->findChild<QComboBox*>("HistoryParts")->setCurrentIndex(1);
    // Picking by language counts again; the wait is for that new count to end.
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*history), kWaitMs);
    ASSERT_EQ(history->Points().size(), 4u);
    // 17 lines of code plus the 7 of notes.txt, now that every language counts.
    EXPECT_EQ(history->Points().back().lines, 24);
    window->close();  // with its view and nothing left running
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A repository with a working-tree file but no commits: no points, no "Complete", a status naming
// "no commits", and Stop disabled.
TEST_F(HistoryViewTest, AnEmptyOrBrokenRepositorySaysWhy) {
    const fs::path empty = fs::path(root) / "empty";
    fs::create_directories(empty);
    Git(empty, {"init", "-q"});
    Write(empty / "a.cpp", Lines(2));
    BreakdownWindow* window = CountAndOpen(empty);
    ASSERT_NE(window, nullptr);
    HistoryView* history = window->History();
    if (history == nullptr) GTEST_SKIP() << "this build counts no git";
    window->Tabs()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(Ended(*history), kWaitMs);
    EXPECT_TRUE(history->Points().empty());
    EXPECT_FALSE(history->StatusText().contains("Complete"));
    EXPECT_TRUE(history->StatusText().contains("no commits"))
        << history->StatusText().toStdString();
    EXPECT_FALSE(history->findChild<QPushButton*>("HistoryStop")->isEnabled());
    window->close();
}

// An open error is shown with a full stop added. A run failing after 2 of 3 commits reports its
// progress, then the error with its first letter raised and a full stop. Only a whole run says
// Complete; in every case all the scripted points are kept.
TEST_F(HistoryViewTest, AFailureIsNeverComplete) {
    const struct {
        Script script;
        const char* status;
    } cases[] = {
        {{{}, 0, "'x' is not in a git repository", Script::End::Whole},
         "'x' is not in a git repository."},
        {{{Commit(0, 5), Commit(1, 8)}, 3, "", Script::End::Fail},
         "Failed after 2 of 3 commits: Commit 0123456789ab cannot be read: its object is "
         "missing."},
        {{{Commit(0, 5), Commit(1, 8)}, 2, "", Script::End::Whole}, "2 commits: Complete!"},
    };
    for (const auto& c : cases) {
        // Each case gets its own view outside any window and is started directly.
        HistoryView view(Scripted(c.script));
        view.resize(800, 500);
        view.show();
        view.Start();
        QTRY_VERIFY_WITH_TIMEOUT(Ended(view), kWaitMs);
        EXPECT_EQ(view.StatusText(), c.status);
        EXPECT_EQ(view.Points().size(), c.script.points.size());
        EXPECT_FALSE(view.findChild<QPushButton*>("HistoryStop")->isEnabled());
    }
}

TEST_F(HistoryViewTest, StopEndsTheCountWithTheCommitsSoFar) {
    Script script{
        {Commit(0, 5), Commit(1, 8, "<i>x</i> \xe2\x80\xae")}, 50, "", Script::End::WaitForStop};
    HistoryView view(Scripted(script));
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Start();
    auto* stop = view.findChild<QPushButton*>("HistoryStop");
    auto* progress = view.findChild<QProgressBar*>("HistoryProgress");
    // Both points have arrived while the run is still waiting for stop.
    QTRY_COMPARE_WITH_TIMEOUT(view.Points().size(), 2u, kWaitMs);
    EXPECT_TRUE(view.Running());
    EXPECT_TRUE(stop->isEnabled());
    // The progress maximum is Commits() and its value the points so far.
    EXPECT_EQ(view.StatusText(), "Counting the history: 2 of 50 commits...");
    EXPECT_EQ(progress->value(), 2);
    EXPECT_EQ(progress->maximum(), 50);
    // The chart grows as the commits arrive.
    QTRY_VERIFY_WITH_TIMEOUT(view.Chart()->Chart()->Points() == 2, kWaitMs);
    EXPECT_TRUE(view.DetailsText().contains("<i>x</i> [U+202E]"));

    // Stop sets the flag that Run polls; Run returns false, and the status keeps the two commits
    // counted so far.
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Ended(view), kWaitMs);
    EXPECT_EQ(view.StatusText(), "Stopped after 2 of 50 commits: the chart shows those only.");
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(view.Chart()->Chart()->Totals(), (std::vector<std::int64_t>{5, 8}));
}

// A window closed during a count stops it and waits for it.
TEST_F(HistoryViewTest, ClosingDuringACountStopsIt) {
    // A heap view that deletes itself on close, closed while its run is still waiting for stop.
    auto* view = new HistoryView(Scripted({{Commit(0, 5)}, 9, "", Script::End::WaitForStop}));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    view->Start();
    QTRY_COMPARE_WITH_TIMEOUT(view->Points().size(), 1u, kWaitMs);
    QPointer<HistoryView> alive = view;
    view->close();
    // Delivers the deferred delete now, so that the view is destroyed before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    QCoreApplication::processEvents();  // a post from the ended count finds nothing
}

}  // namespace
