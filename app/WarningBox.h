#pragma once
// How the window shows the program's messages: a modal warning box with an OK button.

#include <string_view>

class QWidget;

namespace mirrel::app {

// Shows `text` (bytes, shown as UTF-8) in a modal warning box owned by `owner` (may be null) and
// returns when the user has closed it. The caption is the application name, never set by Mirrel,
// so Qt takes the program file's name.
void ShowWarningBox(QWidget* owner, std::string_view text);

}  // namespace mirrel::app
