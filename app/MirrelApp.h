#pragma once
// The application object: runs the main dialog modally and ends when it ends. Qt needs argc and
// argv, so the one instance is a local of main() rather than a static object.

#include <QApplication>
#include <QPointer>
#include <string_view>

#include "presenter/ProgramShell.h"

class CMirrelDlg;

class CMirrelApp : public QApplication, public mirrel::presenter::ProgramShell {
    Q_OBJECT

public:
    // Sets the program icon; argv[0] names the program file and so the caption of every message
    // box. Other arguments are left to Qt and otherwise ignored.
    CMirrelApp(int& argc, char** argv);
    ~CMirrelApp() override;

    // The program's message box, a warning box owned by the main dialog while it runs.
    void ShowMessageBox(std::string_view text) override;

    // Mirrel's help page, installed beside the program, in the desktop's browser.
    void ShowHelp() override;

    // Creates the main dialog, runs it modally and returns the exit status once it has ended: 0,
    // or 1 when the dialog could not be created. No event loop runs afterwards.
    int InitInstance();

    // Catches whatever escapes an event handler, tells the user and lets the program go on.
    bool notify(QObject* receiver, QEvent* event) override;

    // The main dialog while InitInstance runs it, null otherwise: the owner of message boxes and
    // the window whose F1 asks for help.
    QPointer<CMirrelDlg> m_pMainWnd;
};
