#pragma once
// Started where there is no D-Bus session bus, the D-Bus library would launch one of its own the
// first time Qt asks for the bus (accessibility, the desktop's theme): a daemon that outlives
// Mirrel and a file under ~/.dbus. Mirrel must leave no traces, and it needs no bus of its own.

namespace mirrel::app {

// When no session bus is named in the environment, names an address that no connection can be
// made to, so that nothing is launched. Call before the application object is made; the help
// page's opener, started later, inherits the same setting.
void KeepOffAbsentSessionBus();

}  // namespace mirrel::app
