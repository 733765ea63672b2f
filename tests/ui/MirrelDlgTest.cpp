// The main dialog driven through its real widgets: what it shows, how it chooses a directory, how
// jobs run and show their progress, and what happens to input that arrives while a job runs.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/WarningBox.h"
#include "engine/walk/LineCounter.h"
#include "platform/SystemCalls.h"
#include "presenter/CountJob.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "presenter/ReportRelay.h"
#include "ui/MirrelDlg.h"
#include "ui/StatusWindow.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

// A directory tree made for one test and removed after it.
class TempTree {
public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "mirrel-ui-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

    // A file of `lines` short lines; returns its full path.
    std::string File(const std::string& relative, int lines) {
        const std::string path = Path(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < lines; ++i) out << "line " << i << "\n";
        m_lines[path] = lines;
        return path;
    }
    std::string Dir(const std::string& relative) {
        const std::string path = Path(relative);
        fs::create_directories(path);
        return path;
    }
    std::string Link(const std::string& relative, const std::string& target) {
        const std::string path = Path(relative);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        return path;
    }
    int LinesOf(const std::string& path) const {
        return m_lines.count(path) ? m_lines.at(path) : 0;
    }

private:
    std::string m_root;
    std::map<std::string, int> m_lines;
};

struct Shown {
    QString status;
    QString total;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "{" << Bytes(shown.status) << " | " << Bytes(shown.total) << "}";
}

struct Report {
    std::string text;
    std::int64_t total;
};

// Stands in for the application: hands each message box to the test instead of showing it.
class RecordingShell : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view text) override {
        if (onMessage) onMessage(text);
    }
    void ShowHelp() override { ++helpShown; }

    std::function<void(std::string_view text)> onMessage;
    int helpShown = 0;
};

// The window's job as the program makes it, seen from the test on its way to the dialog: what each
// report carried and what the widgets showed right after it, whether a job runs, and the root and
// type that the dialog gave the counter.
class ObservedJob final : public mirrel::presenter::CountJob {
public:
    bool SetRoot(std::string root) override { return m_job.SetRoot(std::move(root)); }
    bool Run(int projectType, mirrel::ProgressTextReceiver& receiver) override {
        Observer observer(*this, receiver);
        running = true;
        const bool complete = m_job.Run(projectType, observer);
        running = false;
        return complete;
    }

    mirrel::LineCounter counter;
    std::function<Shown()> widgets;
    bool running = false;
    std::vector<Report> reports;
    std::vector<Shown> after;
    std::function<void(std::size_t count)> onReport;

private:
    class Observer final : public mirrel::presenter::ReportRelay {
    public:
        Observer(ObservedJob& job, mirrel::ProgressTextReceiver& dialog)
            : ReportRelay(dialog), m_job(job) {}
        // The report counts from its arrival, so that what the dialog does with it (let the
        // event loop in, say) is seen as done after it.
        void OnCountProgress(const std::string& text, std::int64_t total) override {
            m_job.reports.push_back({text, total});
            ReportRelay::OnCountProgress(text, total);
            m_job.after.push_back(m_job.widgets());
            if (m_job.onReport) m_job.onReport(m_job.reports.size());
        }

    private:
        ObservedJob& m_job;
    };

    mirrel::presenter::LineCounterJob m_job{counter};
};

// The dialog, with the repaint interval that tests may shorten within reach.
class TestDlg : public CMirrelDlg {
public:
    using CMirrelDlg::CMirrelDlg;
    using CMirrelDlg::SetRefreshInterval;
};

class DialogTest : public ::testing::Test {
public:
    void SetUp() override {
        mirrel::platform::ActiveSystemCalls() = mirrel::platform::RealSystemCalls();
        job.widgets = [this] { return Widgets(); };
        shell.onMessage = [this](std::string_view text) {
            messages.emplace_back(text);
            boxShown.push_back(Widgets());
            if (onMessage) onMessage(std::string(text));
        };
        dlg.SetDirectoryChooser([this](QWidget* parent, const QString& title) {
            chooserParent = parent;
            chooserTitle = title;
            return chooserAnswer;
        });
    }
    void TearDown() override {
        mirrel::platform::ActiveSystemCalls() = mirrel::platform::RealSystemCalls();
    }

    QPushButton* Start() { return dlg.findChild<QPushButton*>("IDOK"); }
    QPushButton* Quit() { return dlg.findChild<QPushButton*>("IDCANCEL"); }
    QPushButton* Browse() { return dlg.findChild<QPushButton*>("IDC_BROWSE"); }
    QLineEdit* PathBox() { return dlg.findChild<QLineEdit*>("IDC_PATH"); }
    QLabel* Total() { return dlg.findChild<QLabel*>("IDC_TOTAL"); }
    QComboBox* Types() { return dlg.findChild<QComboBox*>("IDC_PROJECT_TYPE"); }
    QStatusBar* Bar() { return dlg.findChild<QStatusBar*>("IDC_STATUSBAR"); }
    Shown Widgets() { return {Bar()->currentMessage(), Total()->text()}; }

    void ShowAndActivate() {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    void Choose(const std::string& directory) {
        chooserAnswer = directory;
        QTest::mouseClick(Browse(), Qt::LeftButton);
    }
    void RunJob(int type) {
        Types()->setCurrentIndex(type);
        QTest::mouseClick(Start(), Qt::LeftButton);
    }
    // Lets the event loop handle whatever waited for the job.
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    RecordingShell shell;
    ObservedJob job;
    TestDlg dlg{shell, job};
    std::vector<std::string> messages;
    std::vector<Shown> boxShown;
    std::function<void(const std::string&)> onMessage;
    std::optional<std::string> chooserAnswer;
    QWidget* chooserParent = nullptr;
    QString chooserTitle;
};

const QString kPrompt = QStringLiteral("Please choose a directory...");

// ---------------------------------------------------------------------------------------------
// First display and the window itself

TEST_F(DialogTest, FirstDisplayShowsPromptListEmptyTotalCreditAndFocusOnStart) {
    ShowAndActivate();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("MirrelLine"));

    QStringList items;
    for (int i = 0; i < Types()->count(); ++i) items << Types()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Project type...", "C++ || C", "C#", "JAVA", "VB", "Assembler"}));
    EXPECT_EQ(Types()->currentIndex(), 0);
    EXPECT_EQ(PathBox()->text(), kPrompt);
    EXPECT_TRUE(PathBox()->isReadOnly());
    EXPECT_TRUE(Total()->text().isEmpty());
    const QString credit = Bar()->currentMessage();
    EXPECT_FALSE(credit.isEmpty());
    EXPECT_FALSE(credit.contains('\n'));
    EXPECT_EQ(dlg.focusWidget(), Start());
    EXPECT_EQ(QApplication::focusWidget(), Start());
    EXPECT_TRUE(Start()->isDefault());
    EXPECT_EQ(Start()->text(), "Start");
    EXPECT_EQ(Quit()->text(), "Quit");
    EXPECT_EQ(Browse()->text(), "...");
    EXPECT_EQ(dlg.findChild<QLabel*>("IDC_STATIC")->text(), "Total:");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, WindowHasFixedSizeCloseBoxOnlyAndTemplateGeometry) {
    ShowAndActivate();
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.size(), dlg.minimumSize());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    // Dialog units of the dialog's font: x / 4 of the average character width, y / 8 of the height.
    const QFontMetrics metrics(dlg.font());
    const int unitX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int unitY = metrics.height();
    const auto x = [&](int v) { return (v * unitX + 2) / 4; };
    const auto y = [&](int v) { return (v * unitY + 4) / 8; };
    EXPECT_EQ(dlg.size(), QSize(x(198), y(106)));

    struct Placed {
        const char* name;
        int left, top, width, height;
    };
    for (const Placed& p :
         {Placed{"IDOK", 83, 77, 50, 14}, Placed{"IDCANCEL", 141, 77, 50, 14},
          Placed{"IDC_PATH", 18, 14, 141, 14}, Placed{"IDC_BROWSE", 164, 14, 25, 14},
          Placed{"IDC_STATIC", 21, 58, 32, 11}, Placed{"IDC_TOTAL", 61, 58, 89, 8}}) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(dlg.findChild<QWidget*>(p.name)->geometry(),
                  QRect(x(p.left), y(p.top), x(p.width), y(p.height)));
    }
    const QRect combo = Types()->geometry();
    EXPECT_EQ(combo.topLeft(), QPoint(x(18), y(34)));
    EXPECT_EQ(combo.width(), x(142));
    EXPECT_LE(combo.height(), y(30));

    // The status bar: along the bottom edge, full width, below the buttons, no size grip.
    const QRect bar = Bar()->geometry();
    EXPECT_EQ(bar.left(), 0);
    EXPECT_EQ(bar.width(), dlg.width());
    EXPECT_EQ(bar.bottom(), dlg.height() - 1);
    EXPECT_GE(bar.top(), Start()->geometry().bottom());
    EXPECT_FALSE(Bar()->isSizeGripEnabled());
    EXPECT_TRUE(Bar()->isVisible());
}

TEST_F(DialogTest, TabOrderFollowsTemplateOrder) {
    ShowAndActivate();
    std::vector<QWidget*> order;
    QWidget* widget = Start();
    do {
        order.push_back(widget);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        widget = QApplication::focusWidget();
    } while (widget != Start() && order.size() < 10);
    EXPECT_EQ(order, (std::vector<QWidget*>{Start(), Quit(), PathBox(), Browse(), Types()}));
}

// How the dialog ends: Quit, Esc and the close box end it at once; Enter never does.
TEST_F(DialogTest, QuitEscAndCloseBoxEndTheDialogWithoutQuestion) {
    const std::vector<std::pair<const char*, std::function<void(DialogTest&)>>> ways = {
        {"Quit", [](DialogTest& t) { QTest::mouseClick(t.Quit(), Qt::LeftButton); }},
        {"Esc", [](DialogTest& t) { QTest::keyClick(&t.dlg, Qt::Key_Escape); }},
        {"close box", [](DialogTest& t) { EXPECT_TRUE(t.dlg.close()); }},
    };
    for (const auto& [name, end] : ways) {
        SCOPED_TRACE(name);
        ShowAndActivate();
        QSignalSpy finished(&dlg, &QDialog::finished);
        end(*this);
        EXPECT_FALSE(dlg.isVisible());
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(DialogTest, EnterStartsAJobAndTheWindowStays) {
    TempTree tree;
    tree.File("a.cpp", 4);
    ShowAndActivate();
    QSignalSpy finished(&dlg, &QDialog::finished);

    QTest::keyClick(&dlg, Qt::Key_Return);  // no type yet
    EXPECT_EQ(messages, std::vector<std::string>{"Choose Your Project Type!!!"});

    Choose(tree.Root());
    Types()->setCurrentIndex(1);
    Start()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Bar()->currentMessage(), "Complete!");
    EXPECT_EQ(Total()->text(), "4");
    QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(job.reports.size(), 4u);  // two jobs of two reports
    Settle();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

// Enter presses the push button that has the focus, as in any dialog ("..." browses, "Quit" ends
// the window); with the focus anywhere else it presses the default button, "Start".
TEST_F(DialogTest, EnterPressesTheFocusedButtonAndOtherwiseStart) {
    TempTree tree;
    tree.File("a.cpp", 3);
    chooserAnswer = tree.Root();
    Types()->setCurrentIndex(1);
    ShowAndActivate();
    struct Case {
        const char* name;
        QWidget* focus;
        bool counts;
        bool browses;
        bool ends;
    };
    const Case cases[] = {
        {"...", Browse(), false, true, false},         {"path box", PathBox(), true, false, false},
        {"project type", Types(), true, false, false}, {"Start", Start(), true, false, false},
        {"Quit", Quit(), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.reports.clear();
        chooserParent = nullptr;
        QSignalSpy finished(&dlg, &QDialog::finished);
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(c.focus, Qt::Key_Return);
        Settle();
        EXPECT_EQ(job.reports.size(), c.counts ? 2u : 0u);  // a.cpp and "Complete!"
        EXPECT_EQ(chooserParent != nullptr, c.browses);
        EXPECT_EQ(finished.count(), c.ends ? 1 : 0);
        EXPECT_EQ(dlg.isVisible(), !c.ends);
        EXPECT_TRUE(messages.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// What the window shows, event by event

TEST_F(DialogTest, FileReportsShowEachFileWithTheTotalOneFileBehindThenCompletion) {
    TempTree tree;
    tree.File("a.cpp", 3);
    tree.File("b.h", 5);
    tree.File("sub/c.CPP", 7);
    tree.File("sub/skip.txt", 11);
    tree.File("sub/deeper/d.H", 1);
    Choose(tree.Root());
    dlg.SetRefreshInterval(std::chrono::milliseconds(0));
    RunJob(1);

    ASSERT_EQ(job.reports.size(), 5u);
    std::int64_t sum = 0;
    std::set<std::string> seen;
    for (std::size_t i = 0; i + 1 < job.reports.size(); ++i) {
        const Report& report = job.reports[i];
        EXPECT_EQ(report.total, sum) << report.text;
        EXPECT_EQ(job.after[i], (Shown{QString::fromStdString(report.text), QString::number(sum)}));
        sum += tree.LinesOf(report.text);
        seen.insert(report.text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{tree.Path("a.cpp"), tree.Path("b.h"),
                                           tree.Path("sub/c.CPP"), tree.Path("sub/deeper/d.H")}));
    EXPECT_EQ(sum, 16);
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "16"}));
    EXPECT_EQ(PathBox()->text(), QString::fromStdString(tree.Root()));
}

// A tree whose walk stops at a directory that cannot be listed, after two counted files.
std::string FailingTree(TempTree& tree) {
    tree.File("a.cpp", 3);
    tree.File("sub/b.cpp", 4);
    tree.Link("sub/loop", "loop");  // cannot be resolved, so it cannot be listed
    return tree.Path("sub/b.cpp");
}

// The status bar's tip: the whole path of the file it shows, nothing at "Complete!", and after
// "Failed!" the directory that could not be listed and why.
TEST_F(DialogTest, StatusBarTipNamesTheWholeFileOrWhyTheJobFailed) {
    TempTree tree;
    FailingTree(tree);
    Choose(tree.Root());
    dlg.SetRefreshInterval(std::chrono::milliseconds(0));
    std::vector<QString> tips;
    job.onReport = [&](std::size_t) { tips.push_back(Bar()->toolTip()); };
    RunJob(1);
    ASSERT_EQ(job.reports.size(), 2u);
    EXPECT_EQ(tips, (std::vector<QString>{QString::fromStdString(job.reports[0].text),
                                          QString::fromStdString(job.reports[1].text)}));
    EXPECT_EQ(Bar()->currentMessage(), "Failed!");
    EXPECT_EQ(Bar()->toolTip(), QString::fromStdString(tree.Path("sub/loop")) +
                                    " could not be listed: Too many levels of symbolic links");

    ::unlink(tree.Path("sub/loop").c_str());
    RunJob(1);
    EXPECT_EQ(Bar()->currentMessage(), "Complete!");
    EXPECT_TRUE(Bar()->toolTip().isEmpty());
}

// A path wider than the bar shows its start and its whole file name; the bar still holds the
// whole path, for the accessibility bus and the tip.
TEST_F(DialogTest, DeepPathInTheStatusBarKeepsItsStartAndFileName) {
    TempTree tree;
    std::string deep;
    while (deep.size() < 160) deep += "directory-" + std::to_string(deep.size()) + "/";
    const std::string file = tree.File(deep + "the-file-name.cpp", 1);
    Choose(tree.Root());
    ShowAndActivate();
    dlg.SetRefreshInterval(std::chrono::milliseconds(0));
    QString shown, message;
    job.onReport = [&](std::size_t count) {
        if (count != 1) return;
        shown = dlg.findChild<StatusWindow*>("IDC_STATUSBAR")->ShownText();
        message = Bar()->currentMessage();
    };
    RunJob(1);
    EXPECT_EQ(message, QString::fromStdString(file));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026/the-file-name.cpp"))) << Bytes(shown);
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(tree.Root()).left(5))) << Bytes(shown);
    EXPECT_LE(Bar()->fontMetrics().horizontalAdvance(shown), Bar()->width());
}

TEST_F(DialogTest, ChangingTheTypeBetweenJobsCountsTheNewTypesFiles) {
    TempTree tree;
    tree.File("a.cpp", 3);
    tree.File("b.java", 5);
    tree.File("c.JAVA", 1);
    tree.File("d.asm", 9);
    Choose(tree.Root());
    const std::vector<std::pair<int, QString>> jobs = {
        {1, "3"}, {3, "6"}, {5, "9"}, {4, "0"}, {1, "3"}};
    for (const auto& [type, total] : jobs) {
        SCOPED_TRACE(type);
        RunJob(type);
        EXPECT_EQ(job.counter.ProjectType(), type);
        EXPECT_EQ(Widgets(), (Shown{"Complete!", total}));
    }
    EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Choosing the directory with the browser

TEST_F(DialogTest, BrowseChosenShowsPathAndStoresItsTree) {
    TempTree tree;
    tree.File("a.vb", 2);
    Choose(tree.Root());
    EXPECT_EQ(chooserTitle, kPrompt);
    EXPECT_EQ(chooserParent, &dlg);
    EXPECT_EQ(PathBox()->text(), QString::fromStdString(tree.Root()));
    EXPECT_EQ(job.counter.Root(), tree.Root() + "/*");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, DefaultChooserIsQtsDirectoryChooserWithThePromptAsTitle) {
    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob plainJob(counter);
    CMirrelDlg plain(shell, plainJob);
    plain.show();
    QString title;
    bool directoriesOnly = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        title = chooser->windowTitle();
        directoriesOnly = chooser->fileMode() == QFileDialog::Directory &&
                          chooser->testOption(QFileDialog::ShowDirsOnly);
        chooser->reject();
    });
    QTest::mouseClick(plain.findChild<QPushButton*>("IDC_BROWSE"), Qt::LeftButton);
    EXPECT_EQ(title, kPrompt);
    EXPECT_TRUE(directoriesOnly);
    EXPECT_EQ(plain.findChild<QLineEdit*>("IDC_PATH")->text(), kPrompt);
    EXPECT_TRUE(counter.Root().empty());
}

// ---------------------------------------------------------------------------------------------
// Choosing the directory by a drop

// Sends a drag over the dialog and, when it was accepted, the drop; true when the drop was taken.
bool Drop(QWidget& target, const QByteArray& uriList) {
    QMimeData data;
    data.setData("text/uri-list", uriList);
    const QPoint where = target.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);  // a drop is handled even without its drag
    return enter.isAccepted() && drop.isAccepted();
}

QByteArray Url(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
}

// A drop reaches the presenter decoded (the root for each kind of item is DropRulesTest's).
TEST_F(DialogTest, DropsOfOneItemShowThePathAndStoreTheRightRoot) {
    TempTree tree;
    const std::string folder = tree.Dir("plain");
    const std::string file = tree.File("plain/main.cpp", 3);

    struct Case {
        const char* what;
        std::string path;
        std::string root;
    };
    const std::vector<Case> cases = {
        {"one folder", folder, folder + "/*"},
        {"one file", file, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Drop(dlg, Url(c.path)));
        EXPECT_EQ(PathBox()->text(), QString::fromStdString(c.path));
        EXPECT_EQ(job.counter.Root(), c.root);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, DroppedHiddenFolderCountsLikeThePatternForm) {
    TempTree tree;
    const std::string hidden = tree.Dir(".config");
    tree.File(".config/a.cs", 2);
    tree.File(".config/in/b.cs", 3);
    EXPECT_TRUE(Drop(dlg, Url(hidden)));
    RunJob(2);
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "5"}));

    job.reports.clear();
    EXPECT_TRUE(Drop(dlg, Url(tree.File("one.cs", 4))));
    RunJob(2);
    ASSERT_EQ(job.reports.size(), 2u);
    EXPECT_EQ(job.reports.front().text, tree.Path("one.cs"));
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "4"}));
}

TEST_F(DialogTest, DropOfTwoItemsOrOfNonFileUrlsChangesNothing) {
    TempTree tree;
    const std::string first = tree.Dir("first");
    const std::string second = tree.Dir("second");
    Choose(tree.Root());
    const QString path = PathBox()->text();
    const std::string root = job.counter.Root();

    EXPECT_TRUE(Drop(dlg, Url(first) + Url(second)));
    EXPECT_EQ(messages, std::vector<std::string>{"Just can prase only one directory!"});

    messages.clear();
    EXPECT_FALSE(Drop(dlg, "https://example.org/src\r\n"));
    EXPECT_FALSE(Drop(dlg, Url(first) + "https://example.org/src\r\n"));
    EXPECT_FALSE(Drop(dlg, "file://elsewhere/srv/src\r\n"));
    EXPECT_FALSE(Drop(dlg, ""));
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(PathBox()->text(), path);
    EXPECT_EQ(job.counter.Root(), root);
}

TEST_F(DialogTest, DroppedNameThatIsNotUtf8ArrivesAsBytes) {
    TempTree tree;
    const std::string odd = tree.Root() + "/caf\xE9-\xFF";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    std::ofstream(odd + "/x.cpp") << "1\n2\n";
    EXPECT_TRUE(Drop(dlg, "file://" + QByteArray(odd.c_str()).toPercentEncoding("/") + "\r\n"));
    EXPECT_EQ(job.counter.Root(), odd + "/*");
    RunJob(1);
    ASSERT_EQ(job.reports.size(), 2u);
    EXPECT_EQ(job.reports.front().text, odd + "/x.cpp");
    EXPECT_EQ(Widgets().total, "2");
}

// ---------------------------------------------------------------------------------------------
// A file failure during a job

// The box comes with the failing file's report on screen, as the program's own modal warning,
// and the walk goes on only once it has been closed.
TEST_F(DialogTest, FileFailureBoxIsModalWithProgramNameAndTheWalkWaitsForIt) {
    TempTree tree;
    const std::string gone = tree.Link("gone.cpp", tree.Path("missing.cpp"));
    tree.File("a.cpp", 2);
    Choose(tree.Root());
    ShowAndActivate();

    std::size_t reportsWhileOpen = 0;
    QString caption, text;
    bool modalToDialog = false;
    onMessage = [&](const std::string& message) {
        QTimer::singleShot(0, [&] {  // fires in the box's own event loop
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            reportsWhileOpen = job.reports.size();
            caption = box->windowTitle();
            text = box->text();
            modalToDialog = box->parentWidget() == &dlg && box->isModal() &&
                            box->icon() == QMessageBox::Warning;
            QTest::keyClick(box, Qt::Key_Return);
        });
        mirrel::app::ShowWarningBox(&dlg, message);       // the program's own box
        EXPECT_EQ(job.reports.size(), reportsWhileOpen);  // nothing moved while it was open
    };
    RunJob(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(caption, "mirrel_ui_tests");  // the program file's name
    EXPECT_EQ(text, QString::fromStdString(gone + " was not found."));
    EXPECT_TRUE(modalToDialog);
    std::size_t goneAt = 0;
    while (goneAt < job.reports.size() && job.reports[goneAt].text != gone) ++goneAt;
    ASSERT_LT(goneAt, job.reports.size());
    EXPECT_EQ(boxShown.front(),
              (Shown{QString::fromStdString(gone), QString::number(job.reports[goneAt].total)}));
    EXPECT_EQ(job.reports.size(), 3u);
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "2"}));
}

TEST_F(DialogTest, WindowCarriesTheProgramIcon) {
    const QIcon icon = dlg.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

// ---------------------------------------------------------------------------------------------
// Input during a job waits for its end

// A tree of a few entries whose walk is long: each level links twice to the next (links to
// directories are walked), so the walk visits 2^depth - 1 directories, each with one file.
std::string FanOutTree(TempTree& tree, int depth) {
    for (int level = 0; level < depth; ++level) {
        const std::string dir = "l" + std::to_string(level);
        tree.File(dir + "/f.cpp", 1);
        if (level + 1 == depth) break;
        const std::string next = tree.Path("l" + std::to_string(level + 1));
        tree.Link(dir + "/a", next);
        tree.Link(dir + "/b", next);
    }
    return tree.Path("l0");
}

// Quit, Esc and the close box given while a count runs reach the window through the count's own
// turns of the event loop, abandon the count and end the window at once, with nothing shown as
// failed; the busy cursor is set for the count and gone after it.
TEST_F(DialogTest, QuitEscOrCloseDuringACountEndTheWindowAtOnce) {
    TempTree tree;
    const int files = (1 << 16) - 1;
    Choose(FanOutTree(tree, 16));

    const std::vector<std::pair<const char*, std::function<void(DialogTest&)>>> ways = {
        {"Quit click", [](DialogTest& t) { QTest::mouseClick(t.Quit(), Qt::LeftButton); }},
        {"Esc", [](DialogTest& t) { QTest::keyClick(&t.dlg, Qt::Key_Escape); }},
        {"close box", [](DialogTest& t) { QCoreApplication::postEvent(&t.dlg, new QCloseEvent); }},
    };
    for (const auto& [name, request] : ways) {
        SCOPED_TRACE(name);
        ShowAndActivate();
        QSignalSpy finished(&dlg, &QDialog::finished);
        job.reports.clear();
        bool busy = false;
        // Asked for once the count has shown a file; it runs when the count next lets the loop in.
        job.onReport = [&](std::size_t count) {
            if (count != 1) return;
            busy = QApplication::overrideCursor() != nullptr &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTimer::singleShot(0, [&] { request(*this); });
        };
        RunJob(1);
        job.onReport = nullptr;
        ASSERT_FALSE(job.reports.empty());
        EXPECT_LT(job.reports.size(), static_cast<std::size_t>(files));
        EXPECT_NE(job.reports.back().text, "Complete!");
        EXPECT_FALSE(job.running);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_NE(Bar()->currentMessage(), "Failed!");
        EXPECT_TRUE(busy);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(messages.empty());
    }
}

// Start and Enter during a job each start a job of their own once it has ended, never one inside
// it.
TEST_F(DialogTest, StartDuringAJobRunsItsJobAfterIt) {
    TempTree tree;
    for (int i = 0; i < 5; ++i) tree.File("f" + std::to_string(i) + ".java", 2);
    Choose(tree.Root());
    ShowAndActivate();
    job.onReport = [&](std::size_t count) {
        if (count != 2) return;
        QTest::mouseClick(Start(), Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_Return);
    };
    RunJob(3);
    EXPECT_EQ(job.reports.size(), 6u);
    Settle();
    ASSERT_EQ(job.reports.size(), 18u);
    for (std::size_t run = 0; run < 3; ++run) {
        EXPECT_EQ(job.reports[6 * run].total, 0) << run;
        EXPECT_EQ(job.reports[6 * run + 5].text, "Complete!") << run;
    }
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "10"}));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DialogTest, BrowseOrDropDuringAJobIsHandledAfterIt) {
    TempTree tree;
    for (int i = 0; i < 5; ++i) tree.File("f" + std::to_string(i) + ".asm", 1);
    TempTree next;
    const std::string dropped = next.Dir("dropped");
    Choose(tree.Root());
    const std::string root = job.counter.Root();
    std::vector<std::string> rootsDuringJob;
    job.onReport = [&](std::size_t count) {
        if (count == 1) {
            chooserAnswer = next.Root();
            QTest::mouseClick(Browse(), Qt::LeftButton);
            Drop(dlg, Url(dropped));
        }
        rootsDuringJob.push_back(job.counter.Root());
    };
    RunJob(5);
    EXPECT_EQ(rootsDuringJob, std::vector<std::string>(6, root));
    EXPECT_EQ(Widgets(), (Shown{"Complete!", "5"}));
    Settle();
    EXPECT_EQ(PathBox()->text(), QString::fromStdString(dropped));  // both ran, in order
    EXPECT_EQ(job.counter.Root(), dropped + "/*");
}

// ---------------------------------------------------------------------------------------------
// A long job stays alive and repaints at a bounded rate

// Every time the status bar or the total is painted, the pair on screen is a report's pair.
TEST_F(DialogTest, WhatIsPaintedDuringAJobIsAlwaysOneReportsPair) {
    TempTree tree;
    for (int i = 0; i < 30; ++i)
        tree.File("d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".cs", i);
    Choose(tree.Root());
    ShowAndActivate();
    dlg.SetRefreshInterval(std::chrono::milliseconds(0));

    std::vector<Shown> painted;
    struct PaintSpy : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) onPaint();
            return false;
        }
    } spy;
    spy.onPaint = [&] {
        if (job.running) painted.push_back(Widgets());
    };
    Bar()->installEventFilter(&spy);
    Total()->installEventFilter(&spy);
    RunJob(2);

    ASSERT_EQ(job.reports.size(), 31u);
    std::set<std::pair<QString, QString>> pairs;
    for (const Report& report : job.reports)
        pairs.insert({QString::fromStdString(report.text), QString::number(report.total)});
    EXPECT_GE(painted.size(), 10u);
    for (const Shown& shown : painted)
        EXPECT_TRUE(pairs.count({shown.status, shown.total})) << shown;
}

// The rate itself is the presenter's test, on a clock of its own; here the real clock bounds the
// updates, and an event posted at the start is delivered while the job runs. The reports are slow
// only until it has been.
TEST_F(DialogTest, LongJobRepaintsAtABoundedRateAndKeepsServingTheEventLoop) {
    TempTree tree;
    const int files = 400;
    for (int i = 0; i < files; ++i)
        tree.File("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".h", 1);
    Choose(tree.Root());
    ShowAndActivate();

    int updates = 0;
    QObject::connect(Bar(), &QStatusBar::messageChanged, [&] { ++updates; });
    bool delivered = false, deliveredDuringJob = false;
    QTimer::singleShot(0, [&] {
        delivered = true;
        deliveredDuringJob = job.running;
    });
    job.onReport = [&](std::size_t) {
        if (!delivered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };

    const auto started = std::chrono::steady_clock::now();
    RunJob(1);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(job.reports.size(), files + 1u);
    EXPECT_EQ(Widgets(), (Shown{"Complete!", QString::number(files)}));
    EXPECT_TRUE(deliveredDuringJob);
    // At most one update per 40 ms, plus the last one.
    EXPECT_LE(updates, elapsed / std::chrono::milliseconds(40) + 2);
    EXPECT_LT(updates, files / 4);
}

// Set once the window has let in the event that a test posted.
std::atomic<bool> g_eventDelivered{false};

// Listing entries slowly, as a network file system might, until the window has let the event in.
dirent* SlowReaddir(DIR* directory) {
    if (!g_eventDelivered) std::this_thread::sleep_for(std::chrono::microseconds(300));
    return mirrel::platform::RealSystemCalls().readdir(directory);
}

// A walk that admits nothing sends no report until "Complete!": the window still lets the event
// loop in while it lists. The 600 entries take 180 ms at least, unless the event comes first.
TEST_F(DialogTest, LongWalkWithoutReportsStillServesTheEventLoop) {
    TempTree tree;
    // One directory: its listing takes as long however many threads list directories.
    for (int i = 0; i < 600; ++i) tree.File("d/f" + std::to_string(i) + ".txt", 1);
    Choose(tree.Root());
    ShowAndActivate();
    g_eventDelivered = false;
    mirrel::platform::ActiveSystemCalls().readdir = SlowReaddir;

    bool beforeAnyReport = false;
    QTimer::singleShot(0, [&] {
        beforeAnyReport = job.running && job.reports.empty();
        g_eventDelivered = true;
    });
    RunJob(1);

    EXPECT_EQ(job.reports.size(), 1u);  // nothing admitted: only "Complete!"
    EXPECT_TRUE(beforeAnyReport);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
