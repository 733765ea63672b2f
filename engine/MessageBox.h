#pragma once
// The program's one way of telling the user something that needs an answer (a file that cannot be
// read). The front end installs how it is shown: a modal box in the window, a line on standard
// error in the command-line tool, a capture in tests. The caller waits until it has been shown.

#include <functional>
#include <string_view>

namespace mirrel {

using MessageBoxHandler = std::function<void(std::string_view text)>;

// Installs `handler` and returns the one it replaces. An empty handler restores the default, which
// writes the text as one line to standard error.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

void ShowMessageBox(std::string_view text);

}  // namespace mirrel
