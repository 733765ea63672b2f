#include "TreemapWidget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using mirrel::breakdown::IsFile;
using mirrel::breakdown::kNoNode;
using mirrel::breakdown::Node;
using mirrel::breakdown::TreemapCell;

namespace {

// A folder smaller than this many pixels is drawn whole: its files would be specks.
constexpr double kMinDividedArea = 36;

QString Text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QRectF ToQt(const mirrel::breakdown::Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

TreemapWidget::TreemapWidget(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                             QWidget* parent)
    : QWidget(parent), m_breakdown(std::move(breakdown)) {
    setObjectName(QStringLiteral("BreakdownTreemap"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(160, 120);
    setAccessibleName(QStringLiteral("Treemap"));
}

const std::vector<TreemapCell>& TreemapWidget::Cells() {
    if (!m_stale) return m_cells;
    m_stale = false;
    const auto& tree = m_breakdown->tree;
    m_cells = mirrel::breakdown::LayoutTreemap(
        tree, m_zoom, {0, 0, static_cast<double>(width()), static_cast<double>(height())}, 1000,
        kMinDividedArea);
    m_hue.clear();
    for (const TreemapCell& cell : m_cells) {
        if (cell.depth == 1) m_hue.emplace(cell.node, static_cast<int>(m_hue.size() * 137 % 360));
    }
    return m_cells;
}

QColor TreemapWidget::ColourOf(const TreemapCell& cell) const {
    const auto& tree = m_breakdown->tree;
    Node top = cell.node;
    while (top != kNoNode && tree.Parent(top) != m_zoom && top != m_zoom) top = tree.Parent(top);
    const auto hue = m_hue.find(top);
    const int lightness = std::min(215, 120 + 18 * std::max(0, cell.depth - 1));
    return QColor::fromHsl(hue != m_hue.end() ? hue->second : 210, 120, lightness);
}

const TreemapCell* TreemapWidget::CellAt(QPointF point) {
    return mirrel::breakdown::CellAt(Cells(), point.x(), point.y());
}

QPoint TreemapWidget::CenterOf(Node node) {
    for (const TreemapCell& cell : Cells()) {
        if (cell.node == node) return ToQt(cell.rect).center().toPoint();
    }
    return {-1, -1};
}

void TreemapWidget::SetSelected(Node node) {
    if (node == m_selected) return;
    m_selected = node;
    update();
}

void TreemapWidget::ZoomTo(Node folder) {
    if (folder == kNoNode) return;
    if (IsFile(folder)) folder = m_breakdown->tree.Parent(folder);
    if (folder == m_zoom) return;
    m_zoom = folder;
    m_stale = true;
    update();
    emit ZoomChanged(m_zoom);
}

void TreemapWidget::ZoomOut() {
    const Node parent = m_breakdown->tree.Parent(m_zoom);
    if (parent != kNoNode) ZoomTo(parent);
}

bool TreemapWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const TreemapCell* cell = CellAt(help->pos())) {
            const auto& tree = m_breakdown->tree;
            const QString path = cell->node == mirrel::breakdown::kRootFolder
                                     ? Text(tree.Root())
                                     : Text(tree.Path(cell->node));
            QToolTip::showText(help->globalPos(),
                               path + QStringLiteral(": %1 lines").arg(tree.Lines(cell->node)),
                               this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void TreemapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const auto& tree = m_breakdown->tree;
    const QFontMetrics metrics(font());
    QRectF selected;
    for (const TreemapCell& cell : Cells()) {
        const QRectF r = ToQt(cell.rect);
        if (cell.node == m_selected) selected = r;
        if (!cell.leaf) continue;
        painter.fillRect(r, ColourOf(cell));
        painter.setPen(QColor(255, 255, 255, 160));
        painter.drawRect(r.adjusted(0, 0, -0.5, -0.5));
        const QString name = Text(tree.Name(cell.node));
        if (r.height() >= metrics.height() + 2 &&
            metrics.horizontalAdvance(name) + 6 <= r.width()) {
            painter.setPen(Qt::black);
            painter.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, name);
        }
    }
    // The folders' outlines over their files, the outer ones heaviest.
    for (const TreemapCell& cell : Cells()) {
        if (cell.leaf || cell.depth == 0) continue;
        painter.setPen(QPen(QColor(40, 40, 40), cell.depth == 1 ? 2.0 : 1.0));
        painter.drawRect(ToQt(cell.rect));
    }
    if (!selected.isNull()) {
        painter.setPen(QPen(palette().highlight().color(), 3));
        painter.drawRect(selected.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void TreemapWidget::resizeEvent(QResizeEvent* event) {
    m_stale = true;
    QWidget::resizeEvent(event);
}

void TreemapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (const TreemapCell* cell = CellAt(event->position())) {
        SetSelected(cell->node);
        emit NodeSelected(cell->node);
    }
}

void TreemapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // One level at a time: the folder right below the shown one that holds the point.
    const TreemapCell* cell = CellAt(event->position());
    if (cell == nullptr) return;
    const auto& tree = m_breakdown->tree;
    Node node = cell->node;
    while (node != kNoNode && tree.Parent(node) != m_zoom && node != m_zoom)
        node = tree.Parent(node);
    if (node != kNoNode && node != m_zoom && !IsFile(node)) ZoomTo(node);
}
