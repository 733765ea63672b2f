#pragma once
// Keeps a tree's first column, the names, as wide as the numbers beside it leave, but never
// narrower than a few words: below that the tree scrolls sideways instead of eliding every name.

#include <QObject>

class QTreeView;

class NameColumnFit : public QObject {
    Q_OBJECT
public:
    // Fits `tree`'s column 0 now and whenever the tree or another column changes width. The fit
    // is a child of the tree.
    static void Keep(QTreeView* tree);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NameColumnFit(QTreeView* tree);
    void Fit();

    QTreeView* m_tree;
    bool m_fitting = false;
};
