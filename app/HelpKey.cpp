#include "HelpKey.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "app/MessageBox.h"

namespace mirrel::app {

QString InstalledHelpPage() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/mirrel/help/index.html"));
}

void LaunchHelp(const QString& page, const UrlOpener& open) {
    if (!QFileInfo(page).isFile() || !open(QUrl::fromLocalFile(page))) {
        ShowMessageBox(kHelpFailedText);
    }
}

HelpKey::HelpKey(QWidget* window, QString page, UrlOpener open)
    : m_window(window), m_strPage(std::move(page)), m_open(std::move(open)) {
    if (!m_open) m_open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1) return false;
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_window || !widget || widget->window() != m_window) return false;
    if (!key->isAutoRepeat()) LaunchHelp(m_strPage, m_open);
    return true;
}

}  // namespace mirrel::app
