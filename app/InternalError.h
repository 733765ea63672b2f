#pragma once
// What the user is told when an exception escapes an event handler.

class QEvent;

namespace mirrel::presenter {
class ProgramShell;
}

namespace mirrel::app {

// Called from the application's catch-all around event delivery. Shows kInternalErrorText through
// `shell`'s message box, except for a paint event (a box would repaint the window and throw
// again) and while such a box is already open. The program then goes on.
void ReportInternalError(const QEvent* event, presenter::ProgramShell& shell);

}  // namespace mirrel::app
