/*
 * Finds the installed help page, opens a URL through xdg-open, and catches F1 for the main window.
 * A failure from the opener is reported back through a callback, which may run long after the call
 * has returned. LaunchHelp checks that the page exists before handing it to the opener, so the
 * same failure text reaches the user either way.
 */
#include "HelpKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <utility>

#include "presenter/DialogTexts.h"

namespace mirrel::app {

QString InstalledHelpPage() {
    // cleanPath folds away the "..", so a program in /opt/mirrel/bin gives
    // /opt/mirrel/share/mirrel/help/index.html.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/mirrel/help/index.html"));
}

void OpenWithDesktop(const QUrl& url, std::function<void()> failed) {
    // No parent: a process object is deleted only once its process has ended, so that ending
    // Mirrel never kills an opener that waits for the browser it started.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);  // nothing can fill a pipe
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         // finished() never follows FailedToStart, so this branch is the only
                         // place that reports and deletes such a process.
                         if (error != QProcess::FailedToStart)
                             return;  // the other errors end in finished()
                         failed();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int status, QProcess::ExitStatus how) {
                         // A crash or any nonzero exit status counts as failure.
                         if (how != QProcess::NormalExit || status != 0) failed();
                         opener->deleteLater();
                     });
    opener->start();
}

void LaunchHelp(const QString& page, const UrlOpener& open, const MessageBoxOperation& tell) {
    if (!QFileInfo(page).isFile()) {
        tell(presenter::kHelpFailedText);
        return;
    }
    // The failure callback copies `tell`, because it may run from the event loop after this call
    // has returned.
    open(QUrl::fromLocalFile(page), [tell] { tell(presenter::kHelpFailedText); });
}

HelpKey::HelpKey(QWidget* window, std::function<void()> request)
    : m_window(window), m_request(std::move(request)) {}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1) return false;
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for other top-level windows, such as an open message box, pass on, and so does every
    // key once the window is gone.
    if (!m_window || !widget || widget->window() != m_window) return false;
    if (!key->isAutoRepeat() && m_request) m_request();
    // F1 is consumed even when it is an auto-repeat, so the focus widget never sees it.
    return true;
}

}  // namespace mirrel::app
