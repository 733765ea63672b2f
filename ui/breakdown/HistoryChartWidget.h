#pragma once
// The lines of a history drawn with QPainter from the chart that the page draws too
// (report/HistoryChart.h): the legend, the stacked bands, the axes and their ticks, and a mark at
// the commit under the mouse. Left and Right (Home, End) move the mark from the keyboard.

#include <QWidget>
#include <optional>
#include <vector>

#include "engine/history/HistoryPoint.h"
#include "report/HistoryChart.h"

class HistoryChartWidget final : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChartWidget(QWidget* parent = nullptr);

    // The commits so far, oldest first; the chart is drawn again from them.
    void SetPoints(const std::vector<mirrel::HistoryPoint>& points);
    // The chart as laid out for the widget's size; null before any layout.
    const mirrel::report::HistoryChart* Chart();
    // The marked commit, -1 for none.
    int Marked() const { return m_marked; }
    // The middle of the hover target of commit `i`, in the widget.
    QPoint PlaceOf(int i);

    QSize sizeHint() const override { return {640, 360}; }

signals:
    void PointMarked(int index);  // -1 when the mouse leaves

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayOut();
    void Mark(int index);

    std::optional<mirrel::report::HistoryChart> m_chart;
    std::size_t m_points = 0;
    double m_legendHeight = 0;  // the legend's rows above the chart
    bool m_laidOut = false;
    int m_marked = -1;
};
