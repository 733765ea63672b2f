#pragma once
// The treemap of a breakdown drawn with QPainter from the window's view state: each folder and
// file a rectangle whose area is its lines, coloured by the scheme of the view, folders labelled
// in a strip on top where they are large enough, a failure outlined in red, the selection framed
// over everything. A click selects; a double-click or Enter zooms one folder down.

#include <QWidget>
#include <memory>
#include <vector>

#include "presenter/LastBreakdown.h"
#include "report/BreakdownView.h"

class TreemapWidget final : public QWidget {
    Q_OBJECT

public:
    // `view` is the window's and outlives the widget.
    TreemapWidget(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                  mirrel::breakdown::BreakdownView& view, QWidget* parent = nullptr);

    void SetSelected(mirrel::breakdown::Node node);
    mirrel::breakdown::Node Selected() const { return m_view.Selected(); }
    // Shows `folder` filling the map; a file's folder when given a file.
    void ZoomTo(mirrel::breakdown::Node folder);
    void ZoomOut();
    void Back();
    mirrel::breakdown::Node ZoomRoot() const { return m_view.Zoom(); }

    // The cells as laid out for the current size and zoom, parents before children.
    const std::vector<mirrel::breakdown::TreemapCell>& Cells();
    // The middle of a node's cell; (-1, -1) when it has none.
    QPoint CenterOf(mirrel::breakdown::Node node);

    QSize sizeHint() const override { return {480, 360}; }

signals:
    void NodeSelected(quint32 node);  // by a click
    void NodeHovered(quint32 node);   // the cell under the mouse; kNoNode when it leaves
    void ZoomChanged(quint32 folder);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const mirrel::breakdown::TreemapCell* CellAt(QPointF point);
    void ZoomChangedBy(bool changed);

    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_breakdown;
    mirrel::breakdown::BreakdownView& m_view;
    mirrel::breakdown::Node m_hovered = mirrel::breakdown::kNoNode;
};
