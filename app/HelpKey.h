#pragma once
// F1 in the main window asks for help: Mirrel's HTML help page, installed beside the program under
// share/mirrel/help, opened in the desktop's browser. F1 with Shift, Ctrl or Alt does nothing.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace mirrel::app {

inline constexpr const char* kHelpFailedText = "Failed to launch help.";

// <program dir>/../share/mirrel/help/index.html, where both the install and the build tree put it.
QString InstalledHelpPage();

using UrlOpener = std::function<bool(const QUrl&)>;

// Opens `page` with `open`; shows kHelpFailedText when the page is missing or cannot be opened.
void LaunchHelp(const QString& page, const UrlOpener& open);

// An application event filter: answers F1 pressed anywhere in `window` (key events go to the focus
// widget, so a filter on the window alone would miss them). Auto-repeat is swallowed so that a held
// key opens the page once.
class HelpKey : public QObject {
    Q_OBJECT

public:
    explicit HelpKey(QWidget* window, QString page = InstalledHelpPage(), UrlOpener open = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QString m_strPage;
    UrlOpener m_open;
};

}  // namespace mirrel::app
