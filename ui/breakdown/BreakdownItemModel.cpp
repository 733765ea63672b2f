/*
 * Presents the breakdown tree as a Qt item model whose indexes carry a Node as their internal id,
 * with the counted root as the single row under the invisible root. ChildrenOf orders a folder's
 * children on first request by the view's current order and caches both the list and each child's
 * row; index, rowCount, parent and IndexOf all go through it. sort has the view reorder, drops
 * both caches and moves persistent indexes to their nodes' new rows.
 */
#include "BreakdownItemModel.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>
#include <algorithm>

using mirrel::breakdown::IsFile;
using mirrel::breakdown::kRootFolder;
using mirrel::breakdown::Node;
using mirrel::breakdown::SortKey;
using mirrel::breakdown::TreeOrder;

namespace {

QString Text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

BreakdownItemModel::BreakdownItemModel(
    std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
    mirrel::breakdown::BreakdownView& view, QObject* parent)
    : QAbstractItemModel(parent), m_breakdown(std::move(breakdown)), m_view(view) {}

// Each child's position is stored in m_row as its folder is ordered, so IndexOf finds a row
// without searching; a node has no entry there until its parent folder has been through here.
const std::vector<Node>& BreakdownItemModel::ChildrenOf(Node folder) const {
    auto found = m_children.find(folder);
    if (found != m_children.end()) return found->second;
    std::vector<Node> children = mirrel::breakdown::OrderedChildren(Tree(), folder, m_view.Order());
    for (std::size_t i = 0; i < children.size(); ++i) m_row[children[i]] = static_cast<int>(i);
    return m_children.emplace(folder, std::move(children)).first->second;
}

Node BreakdownItemModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node>(index.internalId()) : mirrel::breakdown::kNoNode;
}

QModelIndex BreakdownItemModel::IndexOf(Node node, int column) const {
    if (node == mirrel::breakdown::kNoNode) return {};
    if (node == kRootFolder) return createIndex(0, column, quintptr{kRootFolder});
    // Ordering the parent's children is what puts node into m_row; without it m_row.at would throw
    // for a node whose folder was never opened.
    ChildrenOf(Tree().Parent(node));
    return createIndex(m_row.at(node), column, quintptr{node});
}

QModelIndex BreakdownItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= kColumnCount || row < 0) return {};
    // The invisible root has exactly one row, the counted root folder; any other row gives an
    // invalid index.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr{kRootFolder}) : QModelIndex();
    const std::vector<Node>& children = ChildrenOf(NodeOf(parent));
    if (row >= static_cast<int>(children.size())) return {};
    return createIndex(row, column, quintptr{children[row]});
}

QModelIndex BreakdownItemModel::parent(const QModelIndex& child) const {
    const Node node = NodeOf(child);
    if (node == mirrel::breakdown::kNoNode || node == kRootFolder) return {};
    return IndexOf(Tree().Parent(node));
}

int BreakdownItemModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 1;
    // Only column 0 carries children, and files have none.
    if (parent.column() != 0 || IsFile(NodeOf(parent))) return 0;
    return static_cast<int>(ChildrenOf(NodeOf(parent)).size());
}

int BreakdownItemModel::columnCount(const QModelIndex&) const { return kColumnCount; }

bool BreakdownItemModel::hasChildren(const QModelIndex& parent) const {
    // Answers from the node alone, without ordering the folder's children, so expand arrows show
    // before any child list is built.
    if (!parent.isValid()) return true;
    // Every folder of the tree holds a counted file somewhere below it.
    return parent.column() == 0 && !IsFile(NodeOf(parent));
}

QVariant BreakdownItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node node = NodeOf(index);
    const auto& tree = Tree();
    const std::int64_t total = tree.Lines(kRootFolder);
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case kName:
                    return Text(m_view.NameOf(node));
                case kLines:
                    return Text(mirrel::breakdown::GroupedNumber(tree.Lines(node)));
                case kFiles:
                    return Text(mirrel::breakdown::GroupedNumber(tree.Files(node)));
                case kShare:
                    return Text(mirrel::breakdown::ShareText(tree.Lines(node), total));
                case kCode:
                case kComment:
                case kBlank:
                    // The code, comment and blank columns stay empty unless the tree carries the
                    // split.
                    if (!tree.HasSplit()) return {};
                    return Text(mirrel::breakdown::GroupedNumber(
                        tree.KindLines(node, mirrel::breakdown::SortKeyOf(index.column()))));
            }
            break;
        case kShareRole:
            // For example 250 lines of a 1000-line total gives 0.25; an empty count gives 0 rather
            // than dividing by zero.
            return total > 0 ? static_cast<double>(tree.Lines(node)) / total : 0.0;
        case Qt::TextAlignmentRole:
            if (index.column() != kName) return int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case Qt::ToolTipRole:
            return Text(m_view.Details(node));
        case Qt::ForegroundRole:
            if (m_view.HoldsFailure(node)) return QBrush(QColor(170, 0, 0));
            break;
        case Qt::DecorationRole:
            if (index.column() == kName) {
                return QApplication::style()->standardIcon(IsFile(node) ? QStyle::SP_FileIcon
                                                                        : QStyle::SP_DirIcon);
            }
            break;
    }
    return {};
}

QVariant BreakdownItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // A first click sorts names from A and numbers from the largest.
    if (role == Qt::InitialSortOrderRole)
        return section == kName ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (role != Qt::DisplayRole) return {};
    return section >= 0 && section < kColumnCount
               ? QString::fromLatin1(mirrel::breakdown::ColumnTitle(section))
               : QVariant();
}

void BreakdownItemModel::sort(int column, Qt::SortOrder order) {
    const SortKey key = mirrel::breakdown::SortKeyOf(column);
    // Names read from A, numbers from the largest.
    const bool reversed = (key == SortKey::Name) != (order == Qt::AscendingOrder);
    // Same column and same direction means nothing moves, so no layout signals are sent.
    if (column == m_view.SortColumn() && reversed == m_view.Order().reversed) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are remembered by node before the caches go, because their rows are about
    // to change.
    const QModelIndexList before = persistentIndexList();
    std::vector<Node> nodes;
    for (const QModelIndex& index : before) nodes.push_back(NodeOf(index));
    m_view.SortBy(column, reversed);
    // Both caches hold the old order once SortBy has run; they are rebuilt on demand as indexes
    // are asked for.
    m_children.clear();
    m_row.clear();
    QModelIndexList after;
    // IndexOf orders each needed parent under the new order and gives the node's new row in the
    // column the old index had.
    for (int i = 0; i < before.size(); ++i) after.push_back(IndexOf(nodes[i], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
