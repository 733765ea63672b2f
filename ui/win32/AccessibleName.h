#pragma once
// Names for assistive technology that differ from what a control shows. The system names a
// control after its text ("..." for the browse button, the path itself for the path box); this
// gives it another name without changing what is drawn. The control answers WM_GETOBJECT with the
// system's own accessible object for it, only the name replaced: screen readers on Windows and
// Wine's accessibility both ask that way. (Windows' annotation service, IAccPropServices, would
// serve too, but Wine ignores it.)

#include <string>

#include "platform/win32/WindowsHeaders.h"

namespace mirrel::ui {

// `control` is read out as `name` from now until it is destroyed. With `textAsValue`, its text
// (a number that changes, for example) is read as its value, so that it is not lost with the name.
void SetAccessibleName(HWND control, std::wstring name, bool textAsValue = false);

}  // namespace mirrel::ui
