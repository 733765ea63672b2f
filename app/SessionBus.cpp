/*
 * Sets an address only when the variable is unset or empty.
 */
#include "SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

namespace mirrel::app {

void KeepOffAbsentSessionBus() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
    }
}

}  // namespace mirrel::app
