/*
 * Paints a treemap with QPainter and turns mouse and key input into calls on a BreakdownView
 * shared with the window: the view lays the cells out, answers hit tests and holds the selection,
 * the zoom and the colours. Every hit test first calls Cells, so the view's layout matches the
 * widget's current size before CellAt or CellOf is asked. Zoom calls repaint and emit ZoomChanged
 * only when the view reports a change.
 */
#include "TreemapWidget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using mirrel::breakdown::IsFile;
using mirrel::breakdown::kNoNode;
using mirrel::breakdown::Node;
using mirrel::breakdown::TreemapCell;

namespace {

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

QRectF ToQt(const mirrel::breakdown::Rect& r) { return {r.x, r.y, r.width, r.height}; }

QColor ToQt(mirrel::breakdown::Colour colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

TreemapWidget::TreemapWidget(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                             mirrel::breakdown::BreakdownView& view, QWidget* parent)
    : QWidget(parent), m_breakdown(std::move(breakdown)), m_view(view) {
    setObjectName(QStringLiteral("BreakdownTreemap"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the details line follows the mouse
    setMinimumSize(160, 120);
    setAccessibleName(QStringLiteral("Treemap"));
}

const std::vector<TreemapCell>& TreemapWidget::Cells() {
    // A label strip is one line of the widget's font plus 2 pixels.
    return m_view.Cells(width(), height(), QFontMetrics(font()).height() + 2);
}

const TreemapCell* TreemapWidget::CellAt(QPointF point) {
    // Lays out for this size first, so the hit test uses the current rectangles.
    Cells();
    return m_view.CellAt(point.x(), point.y());
}

QPoint TreemapWidget::CenterOf(Node node) {
    Cells();
    const TreemapCell* cell = m_view.CellOf(node);
    return cell != nullptr ? ToQt(cell->rect).center().toPoint() : QPoint(-1, -1);
}

void TreemapWidget::SetSelected(Node node) {
    // Selecting the selected node again repaints nothing and keeps the description.
    if (node == m_view.Selected()) return;
    m_view.Select(node);
    // Assistive technology reads the selected node's details as the widget's description.
    setAccessibleDescription(Text(m_view.Details(node)));
    update();
}

void TreemapWidget::ZoomChangedBy(bool changed) {
    // The view's zoom calls return whether the shown folder moved.
    if (!changed) return;
    update();
    emit ZoomChanged(m_view.Zoom());
}

void TreemapWidget::ZoomTo(Node folder) { ZoomChangedBy(m_view.ZoomTo(folder)); }

void TreemapWidget::ZoomOut() { ZoomChangedBy(m_view.ZoomOut()); }

void TreemapWidget::Back() { ZoomChangedBy(m_view.Back()); }

bool TreemapWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const TreemapCell* cell = CellAt(help->pos()))
            QToolTip::showText(help->globalPos(), Text(m_view.Details(cell->node)), this);
        else
            QToolTip::hideText();
        // Handled here, so QWidget's own tooltip handling does not run as well.
        return true;
    }
    return QWidget::event(event);
}

void TreemapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics(font());
    const QColor outline(40, 40, 40), failure(200, 0, 0);
    // Parents come before their children: a folder's fill stays only in its label strip.
    for (const TreemapCell& cell : Cells()) {
        const QRectF r = ToQt(cell.rect);
        const QColor fill = ToQt(m_view.CellColour(cell));
        painter.fillRect(r, fill);
        // A border in a darker shade of the cell, where the cell is large enough to keep its
        // colour inside it.
        if (cell.leaf && r.width() >= 4 && r.height() >= 4) {
            painter.setPen(fill.darker(125));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // A file needs its whole height for a name, a folder only its label strip; depth 0 is the
        // shown folder and is never named.
        const double strip = cell.leaf ? r.height() : cell.label;
        if (strip < metrics.height() || cell.depth == 0) continue;
        const QString name = Text(m_view.NameOf(cell.node));
        // A name that does not fit with 3 pixels to spare on each side is left out rather than
        // clipped.
        if (metrics.horizontalAdvance(name) + 6 > r.width()) continue;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(r.x() + 3, r.y() + 1, r.width() - 5, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, name);
    }
    // The folders' outlines over their files, the outer ones heaviest; a failure in red.
    for (const TreemapCell& cell : Cells()) {
        if (cell.depth == 0 || IsFile(cell.node) || cell.rect.width < 6 || cell.rect.height < 6)
            continue;
        // The folders right below the shown one get a 2-pixel line, deeper ones 1.
        painter.setPen(QPen(outline, cell.depth == 1 ? 2.0 : 1.0));
        painter.drawRect(ToQt(cell.rect));
    }
    for (const TreemapCell& cell : Cells()) {
        if (cell.depth == 0 || !m_view.HoldsFailure(cell.node)) continue;
        painter.setPen(QPen(failure, 2));
        // Inset by a pixel, so the red sits inside the folder's own outline.
        painter.drawRect(ToQt(cell.rect).adjusted(1, 1, -1, -1));
    }
    // The selection last, over everything; a small cell gets a frame around it, not a dot.
    if (const TreemapCell* selected = m_view.CellOf(m_view.Selected())) {
        QRectF r = ToQt(selected->rect);
        // An 8 by 20 cell, for example, gets a frame 14 by 26, three pixels outside it on each
        // side.
        if (r.width() < 12 || r.height() < 12) r.adjust(-3, -3, 3, 3);
        painter.setPen(QPen(palette().highlight().color(), 3));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 3-pixel pen, so the whole line falls within r.
        painter.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void TreemapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (const TreemapCell* cell = CellAt(event->position())) {
        SetSelected(cell->node);
        // The signal is sent only for clicks; SetSelected called from outside sends nothing.
        emit NodeSelected(cell->node);
    }
}

void TreemapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // One level at a time: the folder right below the shown one that holds the point.
    if (const TreemapCell* cell = CellAt(event->position()))
        ZoomTo(m_view.ZoomStepToward(cell->node));
}

void TreemapWidget::mouseMoveEvent(QMouseEvent* event) {
    const TreemapCell* cell = CellAt(event->position());
    const Node node = cell != nullptr ? cell->node : kNoNode;
    // Emitted on a change of cell only, not on every mouse move.
    if (node != m_hovered) {
        m_hovered = node;
        emit NodeHovered(node);
    }
    QWidget::mouseMoveEvent(event);
}

void TreemapWidget::leaveEvent(QEvent* event) {
    m_hovered = kNoNode;
    emit NodeHovered(kNoNode);
    QWidget::leaveEvent(event);
}

void TreemapWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter zooms one step down from the selected node, as a double-click on it does.
        ZoomTo(m_view.ZoomStepToward(m_view.Selected()));
        return;
    }
    QWidget::keyPressEvent(event);
}
