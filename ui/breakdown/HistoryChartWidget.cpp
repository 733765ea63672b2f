/*
 * Draws a HistoryChart built from the commits passed to SetPoints. The legend rows sit on top;
 * below them are the plot's line grid, the stacked band outlines, the time ticks and a dashed mark
 * at one commit. LayOut measures the legend and gives the rest of the height to the chart, and it
 * reruns only after new points or a resize; Chart, PlaceOf, painting and mouse moves all call it
 * first. The mark changes only through Mark, which repaints and emits PointMarked, driven by the
 * mouse or by the arrow, Home and End keys.
 */
#include "HistoryChartWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using mirrel::report::ChartBand;
using mirrel::report::ChartTick;

namespace {

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

QColor ToQt(mirrel::breakdown::Colour colour) { return {colour.red, colour.green, colour.blue}; }

constexpr int kSwatch = 10, kKeyGap = 14, kMargin = 4;

}  // namespace

HistoryChartWidget::HistoryChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HistoryChart"));
    setAccessibleName(QStringLiteral("Lines over time"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the details follow the mouse
    setMinimumSize(240, 160);
}

void HistoryChartWidget::SetPoints(const std::vector<mirrel::HistoryPoint>& points) {
    m_chart.emplace(points);
    m_points = points.size();
    m_laidOut = false;
    // A mark past the new last commit is dropped, without emitting PointMarked.
    if (m_marked >= static_cast<int>(m_points)) m_marked = -1;
    update();
}

const mirrel::report::HistoryChart* HistoryChartWidget::Chart() {
    LayOut();
    return m_chart ? &*m_chart : nullptr;
}

void HistoryChartWidget::LayOut() {
    if (!m_chart || m_laidOut) return;
    const QFontMetricsF metrics(font());
    // The legend's keys in rows as wide as the widget, largest first.
    double x = kMargin, rows = m_chart->Bands().empty() ? 0 : 1;
    for (const ChartBand& band : m_chart->Bands()) {
        const double key = kSwatch + 4 +
                           metrics.horizontalAdvance(Text(mirrel::report::ShownText(band.name))) +
                           kKeyGap;
        if (x > kMargin && x + key > width()) {
            x = kMargin;
            ++rows;
        }
        x += key;
    }
    // Each row is the font height plus 4, with one margin below when there is any row. Two rows of
    // a 16-pixel font take 2 × 20 + 4 = 44.
    m_legendHeight = rows * (metrics.height() + 4) + (rows > 0 ? kMargin : 0);
    // The chart gets the height left below the legend, but never less than 1, and it measures its
    // labels with the widget's font.
    m_chart->Layout(width(), std::max(1.0, height() - m_legendHeight), metrics.height(),
                    [&metrics](std::string_view text) {
                        return metrics.horizontalAdvance(
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                    });
    m_laidOut = true;
}

void HistoryChartWidget::resizeEvent(QResizeEvent* event) {
    m_laidOut = false;
    QWidget::resizeEvent(event);
}

QPoint HistoryChartWidget::PlaceOf(int i) {
    LayOut();
    if (!m_chart || i < 0 || static_cast<std::size_t>(i) >= m_points) return {-1, -1};
    // The point sits midway across the commit's span and at mid-height in the plot. It is moved
    // down by the legend, because the chart's coordinates start below it.
    const auto [left, right] = m_chart->SpanOf(static_cast<std::size_t>(i));
    const auto& plot = m_chart->Plot();
    return QPointF((left + right) / 2, m_legendHeight + plot.y + plot.height / 2).toPoint();
}

void HistoryChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    LayOut();
    if (!m_chart) return;
    const QFontMetricsF metrics(font());
    const QColor text = palette().text().color();

    // The legend.
    double x = kMargin, y = kMargin;
    for (const ChartBand& band : m_chart->Bands()) {
        const QString name = Text(mirrel::report::ShownText(band.name));
        const double key = kSwatch + 4 + metrics.horizontalAdvance(name) + kKeyGap;
        if (x > kMargin && x + key > width()) {
            x = kMargin;
            y += metrics.height() + 4;
        }
        painter.fillRect(QRectF(x, y + (metrics.height() - kSwatch) / 2, kSwatch, kSwatch),
                         ToQt(band.colour));
        painter.setPen(text);
        painter.drawText(QPointF(x + kSwatch + 4, y + metrics.ascent()), name);
        x += key;
    }

    // From here on, drawing uses the chart's own coordinates, with the origin moved below the
    // legend.
    painter.translate(0, m_legendHeight);
    const auto& plot = m_chart->Plot();
    const double bottom = plot.y + plot.height, right = plot.x + plot.width;
    QColor grid = text;
    grid.setAlpha(40);
    for (const ChartTick& tick : m_chart->LineTicks()) {
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.x, tick.at), QPointF(right, tick.at));
        painter.setPen(text);
        const QString label = Text(tick.label);
        // Line labels end 6 pixels left of the plot, roughly centred on their grid line.
        painter.drawText(QPointF(plot.x - 6 - metrics.horizontalAdvance(label),
                                 tick.at + metrics.ascent() / 2 - 1),
                         label);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartBand& band : m_chart->Bands()) {
        QPolygonF outline;
        for (const auto& [px, py] : m_chart->Outline(band)) outline << QPointF(px, py);
        // Each band is filled in its colour with a thin outline in the base colour, which parts
        // neighbouring bands.
        painter.setPen(QPen(palette().base().color(), 0.5));
        painter.setBrush(ToQt(band.colour));
        painter.drawPolygon(outline);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(text);
    painter.drawLine(QPointF(plot.x, bottom), QPointF(right, bottom));
    painter.drawLine(QPointF(plot.x, plot.y), QPointF(plot.x, bottom));
    for (const ChartTick& tick : m_chart->TimeTicks()) {
        painter.drawLine(QPointF(tick.at, bottom), QPointF(tick.at, bottom + 4));
        painter.drawText(QPointF(tick.labelX, bottom + 6 + metrics.ascent()), Text(tick.label));
    }
    if (m_marked >= 0 && static_cast<std::size_t>(m_marked) < m_points) {
        // The dashed mark runs at the marked commit's x across the plot's full height.
        const double at = m_chart->Xs()[static_cast<std::size_t>(m_marked)];
        painter.setPen(QPen(text, 1, Qt::DashLine));
        painter.drawLine(QPointF(at, plot.y), QPointF(at, bottom));
    }
}

void HistoryChartWidget::Mark(int index) {
    // Marking the same commit again does nothing, so PointMarked is emitted only on a change.
    if (index == m_marked) return;
    m_marked = index;
    update();
    emit PointMarked(index);
}

void HistoryChartWidget::mouseMoveEvent(QMouseEvent* event) {
    LayOut();
    if (!m_chart) return;
    const auto& plot = m_chart->Plot();
    const QPointF at = event->position() - QPointF(0, m_legendHeight);
    // The plot takes 4 extra pixels at each side so the first and last commits are easy to reach.
    // Outside it, the mark is cleared.
    const bool inside = at.x() >= plot.x - 4 && at.x() <= plot.x + plot.width + 4 &&
                        at.y() >= plot.y && at.y() <= plot.y + plot.height;
    Mark(inside ? m_chart->PointAt(at.x()) : -1);
}

void HistoryChartWidget::leaveEvent(QEvent* event) {
    Mark(-1);
    QWidget::leaveEvent(event);
}

void HistoryChartWidget::keyPressEvent(QKeyEvent* event) {
    const int last = static_cast<int>(m_points) - 1;
    // With no commits, the key goes to the base class.
    if (last < 0) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
            // With no mark, Left and Right both start at the newest commit. At either end the
            // index is held: Left on commit 0 stays at 0 and emits nothing.
            Mark(m_marked < 0 ? last : std::max(0, m_marked - 1));
            break;
        case Qt::Key_Right:
            Mark(m_marked < 0 ? last : std::min(last, m_marked + 1));
            break;
        case Qt::Key_Home:
            Mark(0);
            break;
        case Qt::Key_End:
            Mark(last);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}
