#include "BreakdownOpener.h"

#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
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

// The breakdown with each file's lines by kind and its language, read once more as the window
// opens; a wait that can be cancelled, after which the window shows the plain breakdown.
std::shared_ptr<const mirrel::breakdown::CountBreakdown> WithSplitShown(
    const std::shared_ptr<const mirrel::breakdown::CountBreakdown>& last, QWidget* dialog) {
    const int files = static_cast<int>(last->tree.FileCount());
    QProgressDialog progress(QStringLiteral("Reading code, comment and blank lines..."),
                             QStringLiteral("Cancel"), 0, files, dialog);
    progress.setWindowTitle(QStringLiteral("Breakdown"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    int done = 0;
    auto split = mirrel::breakdown::WithSplit(*last, [&] {
        if (done++ % 64 == 0) {
            progress.setValue(done);
            QApplication::processEvents();
        }
        return progress.wasCanceled();
    });
    return split != nullptr ? split : last;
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
    if (m_opening) return;  // Ctrl+B again while the lines are read
    auto last = m_last();
    if (last == nullptr) return;
    if (m_window && m_shown != last) {  // an older count's
        m_window->close();
        m_window = nullptr;
    }
    if (!m_window) {
        m_opening = true;
        const auto shown = WithSplitShown(last, m_dialog);
        m_opening = false;
        m_window = new BreakdownWindow(shown, m_dialog);
        m_shown = last;
        m_window->show();  // its frame is known from here on
        PlaceBeside(m_window, m_dialog);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

BreakdownWindow* BreakdownOpener::Window() const { return m_window; }
