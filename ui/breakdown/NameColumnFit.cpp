/*
 * Sizes column 0 of a tree view to the width its viewport leaves after the other columns, never
 * below a readable minimum. Fit runs once when Keep makes the fitter, then again on each viewport
 * resize through the event filter, on any other column's resize and on a change in the column
 * count.
 */
#include "NameColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

void NameColumnFit::Keep(QTreeView* tree) { (new NameColumnFit(tree))->Fit(); }

NameColumnFit::NameColumnFit(QTreeView* tree) : QObject(tree), m_tree(tree) {
    QHeaderView* header = tree->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != 0) Fit();
    });
    connect(header, &QHeaderView::sectionCountChanged, this, &NameColumnFit::Fit);
}

bool NameColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) Fit();
    return QObject::eventFilter(watched, event);
}

void NameColumnFit::Fit() {
    // A call that arrives while the column is being resized returns at once.
    if (m_fitting) return;
    m_fitting = true;
    QHeaderView* header = m_tree->header();
    // Sixteen letters beside the indentation of two levels and an icon.
    const int readable = m_tree->fontMetrics().horizontalAdvance(QString(16, QChar('n'))) +
                         2 * m_tree->indentation() + m_tree->iconSize().width() + 8;
    const int others = header->length() - header->sectionSize(0);
    header->resizeSection(0, std::max(readable, m_tree->viewport()->width() - others));
    m_fitting = false;
}
