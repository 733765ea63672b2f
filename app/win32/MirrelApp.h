#pragma once
// The application object of the Windows program: prepares the common controls, runs the main
// dialog modally, and ends the program when the dialog ends. It owns the program's one way of
// showing a message box and answers the help key.

#include "platform/SystemCalls.h"

class CMirrelDlg;

class CMirrelApp {
public:
    // Runs the whole working life of the program: the main dialog, once. Returns FALSE, so that
    // the program ends when the dialog has ended.
    BOOL InitInstance();

    // Opens the help page (help\index.html beside the program) in the default browser; shows
    // "Failed to launch help." when it cannot.
    static void OnHelp();

    // The main dialog while it runs; message boxes are modal to it. Null at all other times.
    CMirrelDlg* m_pMainWnd = nullptr;
};

extern CMirrelApp theApp;
