// The application runs the main dialog modally, as its main window, and returns when it ends; the
// message boxes shown meanwhile are owned by it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSize>
#include <QTest>

#include "ModalProbe.h"
#include "app/MirrelApp.h"
#include "res/MainFrameIcon.h"
#include "ui/MirrelDlg.h"

namespace {

// qApp is the CMirrelApp that the test main builds, so the cast reaches its members.
CMirrelApp& App() { return *static_cast<CMirrelApp*>(qApp); }

TEST(Startup, RunsTheDialogModallyAndEndsWithIt) {
    bool sawDialog = false;
    bool mainWindowWasDialog = false;
    // OnNextModal's timer fires inside the modal loop that InitInstance runs below; Escape ends
    // the dialog so that InitInstance returns.
    OnNextModal([&](QWidget* dialog) {
        sawDialog = qobject_cast<CMirrelDlg*>(dialog) != nullptr;
        mainWindowWasDialog = dialog && App().m_pMainWnd == dialog;
        if (dialog) QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(App().InitInstance(), 0);
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(mainWindowWasDialog);
    EXPECT_TRUE(App().m_pMainWnd.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Startup, MessageBoxIsAModalWarningOwnedByTheDialog) {
    struct Seen {
        QWidget* owner = nullptr;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format = Qt::AutoText;
        bool modal = false;
    } seen;
    QWidget* dialog = nullptr;
    bool returnedAfterOk = false;
    // The outer check gets the dialog; the inner one, started from inside the dialog's loop, waits
    // for a modal widget other than the dialog, records the box and presses Ok.
    OnNextModal([&](QWidget* shown) {
        dialog = shown;
        if (!dialog) return;
        OnNextModal(
            [&](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box) return;
                seen = {box->parentWidget(), box->windowTitle(), box->text(), box->icon(),
                        box->standardButtons(), box->textFormat(), box->isModal()};
                box->button(QMessageBox::Ok)->click();
            },
            dialog);
        // Markup and an ampersand in the text show whether it is taken literally; returnedAfterOk
        // is true only if this call waits for the box, because seen is filled when Ok is clicked.
        App().ShowMessageBox("<b>/tmp/a&b.cpp</b> was not found.");
        returnedAfterOk = seen.modal;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    App().InitInstance();

    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(seen.owner, dialog);
    // The caption is the running program's file name, which CaptionTest also checks under other
    // names.
    EXPECT_EQ(seen.caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(seen.text, "<b>/tmp/a&b.cpp</b> was not found.");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_TRUE(returnedAfterOk);
}

TEST(Startup, ProgramIconHoldsThreeSizes) {
    // The resource icon and the one set on the application must both hold exactly these sizes; the
    // set ignores their order.
    for (const QIcon& icon : {mirrel::MainFrameIcon(), QApplication::windowIcon()}) {
        QSet<QSize> sizes;
        for (const QSize& size : icon.availableSizes()) sizes.insert(size);
        EXPECT_EQ(sizes, (QSet<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    }
}

}  // namespace
