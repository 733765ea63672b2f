#include "InternalError.h"

#include <QEvent>

#include "presenter/DialogTexts.h"
#include "presenter/ProgramShell.h"

namespace mirrel::app {

void ReportInternalError(const QEvent* event, presenter::ProgramShell& shell) {
    static bool reporting = false;
    if (reporting || event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
        return;
    }
    reporting = true;
    try {
        shell.ShowMessageBox(presenter::kInternalErrorText);
    } catch (...) {
        // Out of memory even for the box: the program still goes on.
    }
    reporting = false;
}

}  // namespace mirrel::app
