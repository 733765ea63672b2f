/*
 * Keeps one process-wide handler in a function-local static and routes every message through it,
 * with standard error as the fallback.
 */
#include "MessageBox.h"

#include <cstdio>
#include <utility>

namespace mirrel::app {
namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // Returning the old handler lets a caller put it back afterwards.
    return std::exchange(Handler(), std::move(handler));
}

void ShowMessageBox(std::string_view text) {
    if (Handler()) {
        Handler()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace mirrel::app
