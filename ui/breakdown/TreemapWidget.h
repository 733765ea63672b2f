#pragma once
// The treemap of a breakdown drawn with QPainter: each folder and file a rectangle whose area is
// its lines, coloured by the folder it belongs to at the top, labelled where a name fits, its
// path and lines as tooltip. A click selects; a double-click zooms into a folder, Backspace goes
// back up.

#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

#include "presenter/LastBreakdown.h"
#include "report/Treemap.h"

class TreemapWidget final : public QWidget {
    Q_OBJECT

public:
    explicit TreemapWidget(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                           QWidget* parent = nullptr);

    void SetSelected(mirrel::breakdown::Node node);
    mirrel::breakdown::Node Selected() const { return m_selected; }
    // Shows `folder` filling the map; a file's folder when given a file.
    void ZoomTo(mirrel::breakdown::Node folder);
    void ZoomOut();
    mirrel::breakdown::Node ZoomRoot() const { return m_zoom; }

    // The cells as laid out for the current size and zoom, parents before children.
    const std::vector<mirrel::breakdown::TreemapCell>& Cells();
    // The middle of a node's cell; (-1, -1) when it has none.
    QPoint CenterOf(mirrel::breakdown::Node node);

    QSize sizeHint() const override { return {480, 360}; }

signals:
    void NodeSelected(quint32 node);  // by a click
    void ZoomChanged(quint32 folder);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const mirrel::breakdown::TreemapCell* CellAt(QPointF point);
    QColor ColourOf(const mirrel::breakdown::TreemapCell& cell) const;

    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_breakdown;
    mirrel::breakdown::Node m_zoom = mirrel::breakdown::kRootFolder;
    mirrel::breakdown::Node m_selected = mirrel::breakdown::kNoNode;
    std::vector<mirrel::breakdown::TreemapCell> m_cells;
    std::unordered_map<mirrel::breakdown::Node, int> m_hue;  // per folder right below the zoom
    bool m_stale = true;
};
