#pragma once
// The program icon, IDR_MAINFRAME: Mirrel's own picture at 16, 32 and 48 pixels.

#include <QIcon>

namespace mirrel {

// Qt resource path of the icon: one ICO file holding all three sizes, so QIcon(kMainFrameIcon)
// picks the fitting one.
inline constexpr const char* kMainFrameIcon = ":/IDR_MAINFRAME";

QIcon MainFrameIcon();

}  // namespace mirrel
