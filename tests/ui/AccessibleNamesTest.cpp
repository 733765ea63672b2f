// What a screen reader reads for the controls whose drawn text says little: the path box, the
// "..." button and the number after "Total:" get names of their own, while what is drawn stays.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <string_view>

#include "engine/walk/LineCounter.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "ui/MirrelDlg.h"

namespace {

// A shell whose message box and help do nothing, so any message the dialog raises is dropped and
// the test runs without one.
class NoShell : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view) override {}
    void ShowHelp() override {}
};

// Asks Qt for the widget's accessibility interface and reads the asked kind of text from it; with
// no interface it returns a marker string, so a failed comparison prints something readable.
QString Read(QWidget* widget, QAccessible::Text what) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(what) : QStringLiteral("(not accessible)");
}

TEST(AccessibleNames, ControlsAreNamedWithoutChangingWhatIsDrawn) {
    NoShell shell;
    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob job(counter);
    CMirrelDlg dlg(shell, job);
    // The controls are found by object name, so these names must stay in step with the dialog's
    // own.
    auto* path = dlg.findChild<QLineEdit*>("IDC_PATH");
    auto* browse = dlg.findChild<QPushButton*>("IDC_BROWSE");
    auto* label = dlg.findChild<QLabel*>("IDC_STATIC");
    auto* total = dlg.findChild<QLabel*>("IDC_TOTAL");

    // The path box gets a name of its own, while its value stays the text it shows.
    EXPECT_EQ(Read(path, QAccessible::Name), "Directory");
    EXPECT_EQ(Read(path, QAccessible::Value), "Please choose a directory...");
    EXPECT_EQ(Read(browse, QAccessible::Name), "Browse for a directory");
    EXPECT_EQ(browse->text(), "...");
    EXPECT_EQ(Read(total, QAccessible::Name), "Total");
    EXPECT_EQ(label->text(), "Total:");

    // The number stays readable, as the total's description, and "Total:" is its label.
    QTemporaryDir empty;
    // The chooser hands back the empty folder's path in local file-name encoding, so the Browse
    // click below picks it with no dialog.
    dlg.SetDirectoryChooser([&](QWidget*, const QString&) {
        return std::optional<std::string>(QFile::encodeName(empty.path()).toStdString());
    });
    dlg.findChild<QPushButton*>("IDC_BROWSE")->click();
    dlg.findChild<QComboBox*>("IDC_PROJECT_TYPE")->setCurrentIndex(1);
    dlg.findChild<QPushButton*>("IDOK")->click();
    // A fatal check, because the checks after it need a finished count that shows 0 for the empty
    // folder.
    ASSERT_EQ(total->text(), "0");
    EXPECT_EQ(Read(total, QAccessible::Name), "Total");
    EXPECT_EQ(Read(total, QAccessible::Description), "0");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(total);
    ASSERT_NE(accessible, nullptr);
    bool labelled = false;
    // Goes through every Label relation of the total's interface and counts it as labelled once
    // any of them points at the "Total:" label.
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
        labelled = labelled || other->object() == label;
    }
    EXPECT_TRUE(labelled);
}

}  // namespace
