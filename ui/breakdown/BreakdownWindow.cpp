#include "BreakdownWindow.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "report/BreakdownExport.h"
#include "ui/breakdown/BreakdownItemModel.h"
#include "ui/breakdown/TreemapWidget.h"

using mirrel::breakdown::kRootFolder;
using mirrel::breakdown::Node;

namespace {

// The share column: a bar as long as the share, under its number.
class ShareDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const double share = index.data(BreakdownItemModel::kShareRole).toDouble();
        QRectF bar = QRectF(option.rect).adjusted(2, 3, -2, -3);
        bar.setWidth(bar.width() * std::clamp(share, 0.0, 1.0));
        QColor colour = option.palette.highlight().color();
        colour.setAlpha(90);
        painter->fillRect(bar, colour);
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QString ChooseWithQtDialog(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

}  // namespace

BreakdownWindow::BreakdownWindow(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_breakdown(std::move(breakdown)),
      m_chooser(ChooseWithQtDialog) {
    setObjectName(QStringLiteral("BreakdownWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Breakdown - ") + Text(m_breakdown->tree.Root()));

    m_model = new BreakdownItemModel(m_breakdown, this);
    m_tree = new QTreeView;
    m_tree->setObjectName(QStringLiteral("BreakdownTree"));
    m_tree->setAccessibleName(QStringLiteral("Folders and files"));
    m_tree->setUniformRowHeights(true);  // quick scrolling through long folders
    m_tree->setModel(m_model);
    m_tree->setItemDelegateForColumn(BreakdownItemModel::kShare, new ShareDelegate(m_tree));
    m_tree->header()->setSortIndicator(BreakdownItemModel::kLines, Qt::DescendingOrder);
    m_tree->setSortingEnabled(true);
    // The numbers as wide as they need, the name the rest.
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(BreakdownItemModel::kName, QHeaderView::Stretch);
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16;
    m_tree->setColumnWidth(BreakdownItemModel::kLines, digits);
    m_tree->setColumnWidth(BreakdownItemModel::kFiles, digits * 3 / 4);
    m_tree->setColumnWidth(BreakdownItemModel::kShare, digits + 20);
    m_tree->expand(m_model->IndexOf(kRootFolder));

    m_map = new TreemapWidget(m_breakdown);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(m_map);
    splitter->setSizes({520, 440});

    m_summary = new QLabel(Text(m_breakdown->Summary()));
    m_summary->setObjectName(QStringLiteral("BreakdownSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    auto* csv = new QPushButton(QStringLiteral("Export CSV..."));
    csv->setObjectName(QStringLiteral("ExportCsv"));
    auto* json = new QPushButton(QStringLiteral("Export JSON..."));
    json->setObjectName(QStringLiteral("ExportJson"));
    connect(csv, &QPushButton::clicked, this, &BreakdownWindow::ExportCsv);
    connect(json, &QPushButton::clicked, this, &BreakdownWindow::ExportJson);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(csv);
    bottom->addWidget(json);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing) return;
                m_syncing = true;
                m_map->SetSelected(m_model->NodeOf(current));
                m_syncing = false;
            });
    connect(m_map, &TreemapWidget::NodeSelected, this, &BreakdownWindow::SelectInTree);
    connect(m_tree, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { m_map->ZoomTo(m_model->NodeOf(index)); });
    auto* up = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    connect(up, &QShortcut::activated, m_map, &TreemapWidget::ZoomOut);

    resize(1000, 600);
}

QString BreakdownWindow::SummaryText() const { return m_summary->text(); }

void BreakdownWindow::SelectInTree(quint32 node) {
    if (m_syncing) return;
    m_syncing = true;
    const QModelIndex index = m_model->IndexOf(node);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    m_syncing = false;
}

void BreakdownWindow::ExportCsv() {
    Export(QStringLiteral("Export the breakdown as CSV"), QStringLiteral("CSV files (*.csv)"),
           false);
}

void BreakdownWindow::ExportJson() {
    Export(QStringLiteral("Export the breakdown as JSON"), QStringLiteral("JSON files (*.json)"),
           true);
}

void BreakdownWindow::Export(const QString& title, const QString& filter, bool json) {
    const QString path = m_chooser(this, title, filter);
    if (path.isEmpty()) return;
    // The rows in the order the tree shows them.
    const int column = m_tree->header()->sortIndicatorSection();
    const auto key = column == BreakdownItemModel::kName    ? mirrel::breakdown::SortKey::Name
                     : column == BreakdownItemModel::kFiles ? mirrel::breakdown::SortKey::Files
                                                            : mirrel::breakdown::SortKey::Lines;
    const auto& count = *m_breakdown;
    const std::string text =
        json ? mirrel::breakdown::ExportJson(count.tree, key, count.complete, count.failure)
             : mirrel::breakdown::ExportCsv(count.tree, key, count.complete, count.failure);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
}
