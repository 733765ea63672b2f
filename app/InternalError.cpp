#include "InternalError.h"

#include <QEvent>

#include "app/MessageBox.h"

namespace mirrel::app {

void ReportInternalError(const QEvent* event) {
    static bool reporting = false;
    if (reporting || event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
        return;
    }
    reporting = true;
    try {
        ShowMessageBox(kInternalErrorText);
    } catch (...) {
        // Out of memory even for the box: the program still goes on.
    }
    reporting = false;
}

}  // namespace mirrel::app
