#pragma once
// What the program does for its main window and the window cannot do by itself: the program's one
// message box (captioned with the program's name, modal to the main window) and its help page.
// The application hands one to the window it makes; tests hand it a recorder.

#include <string_view>

namespace mirrel::presenter {

class ProgramShell {
public:
    // Shows `text` (bytes, UTF-8 where they are not a file-system name) in a modal warning box
    // with an OK button; returns when the user has closed it.
    virtual void ShowMessageBox(std::string_view text) = 0;

    // Shows the help page; says kHelpFailedText through ShowMessageBox when it cannot be shown.
    virtual void ShowHelp() = 0;

protected:
    ~ProgramShell() = default;
};

}  // namespace mirrel::presenter
