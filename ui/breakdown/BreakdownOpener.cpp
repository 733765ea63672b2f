#include "BreakdownOpener.h"

#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include "ui/breakdown/BreakdownWindow.h"

BreakdownOpener::BreakdownOpener(QWidget* dialog, Source last)
    : QObject(dialog), m_dialog(dialog), m_last(std::move(last)) {
    setObjectName(QStringLiteral("BreakdownOpener"));
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), dialog);
    connect(shortcut, &QShortcut::activated, this, &BreakdownOpener::Open);
    dialog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dialog, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
        QMenu* menu = MakeMenu(m_dialog);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_dialog->mapToGlobal(where));
    });
}

QMenu* BreakdownOpener::MakeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* item = menu->addAction(QStringLiteral("Breakdown..."), this, &BreakdownOpener::Open);
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    item->setEnabled(m_last() != nullptr);
    return menu;
}

void BreakdownOpener::Open() {
    auto last = m_last();
    if (last == nullptr) return;
    if (m_window && m_shown != last) {  // an older count's
        m_window->close();
        m_window = nullptr;
    }
    if (!m_window) {
        m_window = new BreakdownWindow(last, m_dialog);
        m_shown = last;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

BreakdownWindow* BreakdownOpener::Window() const { return m_window; }
