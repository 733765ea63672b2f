#pragma once
// F1 in the main window asks for help: Mirrel's HTML help page, installed beside the program under
// share/mirrel/help, opened in the desktop's browser. F1 with Shift, Ctrl or Alt does nothing.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <string_view>

class QWidget;

namespace mirrel::app {

// <program dir>/../share/mirrel/help/index.html, where both the install and the build tree put it.
QString InstalledHelpPage();

// Starts showing `url`, and calls `failed` when it cannot be shown: at once, or later from the
// event loop when the opener reports failure only when it ends.
using UrlOpener = std::function<void(const QUrl& url, std::function<void()> failed)>;

// The desktop's opener, `xdg-open`, run without waiting for it: `failed` runs when it cannot be
// started, ends with a status other than 0 (no browser, nothing that opens HTML) or crashes. An
// opener that is still running when Mirrel ends is left running, with the browser it may be.
void OpenWithDesktop(const QUrl& url, std::function<void()> failed);

// Opens `page` with `open`; shows kHelpFailedText with `tell` when the page is missing or cannot
// be shown.
using MessageBoxOperation = std::function<void(std::string_view text)>;
void LaunchHelp(const QString& page, const UrlOpener& open, const MessageBoxOperation& tell);

// An application event filter: F1 pressed anywhere in `window` calls `request` (key events go to
// the focus widget, so a filter on the window alone would miss them). The window decides when help
// is shown: the main window holds it while a count runs. Auto-repeat is swallowed so that a held
// key asks once.
class HelpKey : public QObject {
    Q_OBJECT

public:
    HelpKey(QWidget* window, std::function<void()> request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_request;
};

}  // namespace mirrel::app
