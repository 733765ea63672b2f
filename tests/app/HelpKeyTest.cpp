// F1 in the main window opens the help page; with Shift, Ctrl or Alt, or in another window, nothing
// happens; a page that cannot be shown gives "Failed to launch help.".
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "app/HelpKey.h"
#include "presenter/DialogTexts.h"

namespace {

// Whether the process whose id `pidFile` holds has ended and been reaped (by QProcess, which
// tells how it ended in the same step).
bool Gone(const QString& pidFile) {
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool number = false;
    const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toLong(&number));
    return number && ::kill(pid, 0) != 0 && errno == ESRCH;
}

struct HelpFixture : ::testing::Test {
    HelpFixture() {
        page = dir.filePath("index.html");
        QFile file(page);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        button.setFocus();
    }
    ~HelpFixture() override { qApp->removeEventFilter(help.get()); }
    // F1 in the dialog launches `helpPage` through a stand-in opener that succeeds or fails.
    void Install(const QString& helpPage, bool opens) {
        if (help) qApp->removeEventFilter(help.get());
        help = std::make_unique<mirrel::app::HelpKey>(&dialog, [this, helpPage, opens] {
            mirrel::app::LaunchHelp(
                helpPage,
                [this, opens](const QUrl& url, std::function<void()> failed) {
                    opened.push_back(url);
                    if (!opens) failed();
                },
                Tell());
        });
        qApp->installEventFilter(help.get());
    }
    mirrel::app::MessageBoxOperation Tell() {
        return [this](std::string_view text) { messages.emplace_back(text); };
    }

    QTemporaryDir dir;
    QString page;
    QDialog dialog;
    QPushButton button{"Start", &dialog};
    std::unique_ptr<mirrel::app::HelpKey> help;
    std::vector<QUrl> opened;
    std::vector<std::string> messages;
};

TEST_F(HelpFixture, F1OpensThePageOnlyWithoutShiftCtrlAlt) {
    Install(page, true);
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::NoModifier, true},
                 {Qt::ShiftModifier, false},
                 {Qt::ControlModifier, false},
                 {Qt::AltModifier, false},
                 {Qt::ShiftModifier | Qt::AltModifier, false},
                 {Qt::KeypadModifier, true}};
    for (const auto& c : cases) {
        opened.clear();
        QTest::keyClick(&button, Qt::Key_F1, c.modifiers);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.modifiers.toInt();
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(page));
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(HelpFixture, HeldKeyOpensThePageOnce) {
    Install(page, true);
    QTest::sendKeyEvent(QTest::Press, &button, Qt::Key_F1, QString(), Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&button, &repeat);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HelpFixture, PageThatCannotBeShownIsReported) {
    Install(dir.filePath("missing.html"), true);
    QTest::keyClick(&button, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to launch help."});

    messages.clear();
    Install(page, false);  // no browser could be started
    QTest::keyClick(&button, Qt::Key_F1);
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to launch help."});
}

// The desktop's opener, run for real: a stand-in for xdg-open on PATH says how it ends.
TEST_F(HelpFixture, OpenerThatCannotStartOrReportsFailureGivesTheMessage) {
    const QByteArray savedPath = qgetenv("PATH");
    struct Case {
        const char* what;
        const char* script;  // nullptr: no xdg-open at all
        bool fails;
    };
    for (const Case& c : {Case{"opens", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.url\"\n", false},
                          Case{"no method to open it", "#!/bin/sh\nexit 3\n", true},
                          Case{"crashes", "#!/bin/sh\nkill -SEGV $$\n", true},
                          Case{"not installed", nullptr, true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir bin;
        const QString pidFile = bin.filePath("xdg-open.pid");
        if (c.script != nullptr) {
            QFile opener(bin.filePath("xdg-open"));
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            // It says who it is first, so that the test can wait for its end.
            opener.write(
                QByteArray(c.script).replace("#!/bin/sh\n", "#!/bin/sh\necho $$ > \"$0.pid\"\n"));
            opener.close();
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", bin.path().toLocal8Bit());
        messages.clear();
        bool ended = false;
        mirrel::app::OpenWithDesktop(QUrl::fromLocalFile(page), [&] {
            ended = true;
            Tell()(mirrel::presenter::kHelpFailedText);
        });
        // The opener ends on its own; give it time to.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ended || (!c.fails && QFile::exists(bin.filePath("xdg-open.url"))); },
            10000));
        // Once the opener has ended and been reaped, whatever it reports has been reported.
        if (c.script != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Gone(pidFile); }, 10000));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(messages, c.fails ? std::vector<std::string>{"Failed to launch help."}
                                    : std::vector<std::string>{});
        if (!c.fails) {
            QFile url(bin.filePath("xdg-open.url"));
            ASSERT_TRUE(url.open(QIODevice::ReadOnly));
            EXPECT_EQ(QUrl(QString::fromUtf8(url.readAll())), QUrl::fromLocalFile(page));
        }
    }
    qputenv("PATH", savedPath);
}

TEST_F(HelpFixture, F1InAnotherWindowDoesNothing) {
    Install(page, true);
    QDialog other;
    QTest::keyClick(&other, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
