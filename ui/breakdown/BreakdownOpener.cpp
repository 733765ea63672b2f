#include "BreakdownOpener.h"

#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "ui/breakdown/BreakdownWindow.h"

namespace {

// A window opened from the dialog goes beside it, right or left where the screen has room, made
// narrower to fit a side with room enough, and over it only when neither side has; always
// within the screen.
void PlaceBeside(QWidget* window, const QWidget* dialog) {
    constexpr int kNarrowest = 720;
    const QRect screen = dialog->screen()->availableGeometry();
    const QRect beside = dialog->frameGeometry();
    const int frame = window->frameGeometry().width() - window->width();
    const int frameHeight = window->frameGeometry().height() - window->height();
    const int height = std::min(window->height(), screen.height() - frameHeight);
    const int roomRight = screen.right() - beside.right() - frame;
    const int roomLeft = beside.left() - screen.left() - frame;
    int width = std::min(window->width(), screen.width() - frame), x = window->x();
    if (roomRight >= std::min(width, kNarrowest)) {
        width = std::min(width, roomRight);
        x = beside.right() + 1;
    } else if (roomLeft >= std::min(width, kNarrowest)) {
        width = std::min(width, roomLeft);
        x = beside.left() - width - frame;
    } else {
        x = roomRight >= roomLeft ? screen.right() + 1 - width - frame : screen.left();
    }
    const int y = std::clamp(beside.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - height - frameHeight));
    window->resize(width, height);
    window->move(std::max(screen.left(), x), y);
}

}  // namespace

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
        m_window->show();  // its frame is known from here on
        PlaceBeside(m_window, m_dialog);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

BreakdownWindow* BreakdownOpener::Window() const { return m_window; }
