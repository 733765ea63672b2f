#pragma once
// The breakdown's folders and files as a Qt item model for a tree view: the counted root as the
// one top row, each folder's folders then its files below it, in the order of the window's view
// state. Children are ordered when a folder is first opened, so a window on a large tree opens at
// once.

#include <QAbstractItemModel>
#include <memory>
#include <unordered_map>
#include <vector>

#include "presenter/LastBreakdown.h"
#include "report/BreakdownView.h"

class BreakdownItemModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column {
        kName = mirrel::breakdown::kNameColumn,
        kLines = mirrel::breakdown::kLinesColumn,
        kFiles = mirrel::breakdown::kFilesColumn,
        kShare = mirrel::breakdown::kShareColumn,
        kCode = mirrel::breakdown::kCodeColumn,
        kComment = mirrel::breakdown::kCommentColumn,
        kBlank = mirrel::breakdown::kBlankColumn,
        kColumnCount = mirrel::breakdown::kColumnCount
    };
    static constexpr int kShareRole = Qt::UserRole + 1;  // the share of the total, 0 to 1

    // `view` holds the order and outlives the model.
    BreakdownItemModel(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                       mirrel::breakdown::BreakdownView& view, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Name from A, the numbers largest first; the other order turns each folder's rows round.
    void sort(int column, Qt::SortOrder order) override;

    mirrel::breakdown::Node NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(mirrel::breakdown::Node node, int column = kName) const;
    const mirrel::breakdown::BreakdownTree& Tree() const { return m_breakdown->tree; }

private:
    const std::vector<mirrel::breakdown::Node>& ChildrenOf(mirrel::breakdown::Node folder) const;

    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_breakdown;
    mirrel::breakdown::BreakdownView& m_view;
    mutable std::unordered_map<mirrel::breakdown::Node, std::vector<mirrel::breakdown::Node>>
        m_children;
    mutable std::unordered_map<mirrel::breakdown::Node, int> m_row;
};
