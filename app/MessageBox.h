#pragma once
// The window's one way of telling the user something that needs an answer (a file that cannot be
// read, a missing project type). The application installs a modal warning box; tests install a
// capture. The caller waits until it has been shown.

#include <functional>
#include <string_view>

namespace mirrel::app {

using MessageBoxHandler = std::function<void(std::string_view text)>;

// Installs `handler` and returns the one it replaces. An empty handler restores the default, which
// writes the text as one line to standard error.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

void ShowMessageBox(std::string_view text);

}  // namespace mirrel::app
