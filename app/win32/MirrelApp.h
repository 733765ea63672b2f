#pragma once
// The application object of the Windows program: prepares the common controls, runs the main
// dialog modally, and ends the program when the dialog ends. It is the program's shell for the
// dialog: the one way of showing a message box, and the help page.

#include <string_view>

#include "platform/win32/WindowsHeaders.h"
#include "presenter/ProgramShell.h"

class CMirrelDlg;

class CMirrelApp final : public mirrel::presenter::ProgramShell {
public:
    // Runs the whole working life of the program: the main dialog, once. Returns FALSE, so that the program ends when the dialog has ended.
    BOOL InitInstance();

    // A warning box captioned with the program file's name, modal to the main dialog while it runs.
    void ShowMessageBox(std::string_view text) override;

    // Opens the help page (help\index.html beside the program) in the default browser; shows
    // "Failed to launch help." when it cannot.
    void ShowHelp() override;

    // The main dialog while it runs; message boxes are modal to it. Null at all other times.
    CMirrelDlg* m_pMainWnd = nullptr;

private:
    HWND MainWindow() const;
};

extern CMirrelApp theApp;
