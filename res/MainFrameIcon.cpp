/*
 * Builds the program icon from the resource path in kMainFrameIcon.
 */
#include "MainFrameIcon.h"

namespace mirrel {

QIcon MainFrameIcon() { return QIcon(QString::fromLatin1(kMainFrameIcon)); }

}  // namespace mirrel
