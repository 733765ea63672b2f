/*
 * Builds the breakdown window around one shared count. A BreakdownView made from the count's tree
 * holds what is shown, and both the item model and the treemap are handed that same view. The path
 * bar, the Back and Up buttons and the keys drive the map. The map's ZoomChanged, NodeHovered and
 * NodeSelected signals come back to rebuild the path bar, refresh the details line and select the
 * matching row, and a tree selection goes the other way to the map. Exports take the view's
 * Order(), and a History tab is added only when history sources exist for the counted root.
 */
#include "BreakdownWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>

#include "presenter/HistorySources.h"
#include "report/BreakdownExport.h"
#include "ui/breakdown/BreakdownItemModel.h"
#include "ui/breakdown/ElidedLabel.h"
#include "ui/breakdown/HistoryView.h"
#include "ui/breakdown/NameColumnFit.h"
#include "ui/breakdown/TreemapWidget.h"

using mirrel::breakdown::kNoNode;
using mirrel::breakdown::kRootFolder;
using mirrel::breakdown::Node;

namespace {

// The share column: a bar as long as the share, under its number.
class ShareDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Fills the left part of the cell in the highlight colour, made translucent, before the
    // default painting draws the number over it. The share is clamped to 0..1, so the bar never
    // runs past the cell. With a cell 100 wide, the 2-pixel insets leave 96, and a share of 0.25
    // draws a bar 24 wide.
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

// The default save chooser is a save-mode file dialog opened at the suggested path. The
// suggestion's suffix becomes the default suffix, so a name typed without an extension still gets
// one. Cancelling, or accepting with no file, returns an empty string, which Export takes as a
// cancel.
QString ChooseWithQtDialog(QWidget* parent, const QString& title, const QString& filter,
                           const QString& suggested) {
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// Names and texts from the count are held as UTF-8 bytes, and every string shown here goes through
// this.
QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

constexpr int kPartWidth = 220;  // a longer name in the path bar is shortened

}  // namespace

// m_view is built from the tree before the model and the map, which are both handed it. An
// incomplete count marks its failure in the view before anything reads it. The widgets are made
// without parents and are reparented to this window by the layouts set on it.
BreakdownWindow::BreakdownWindow(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_breakdown(std::move(breakdown)),
      m_view(m_breakdown->tree),
      m_chooser(ChooseWithQtDialog) {
    setObjectName(QStringLiteral("BreakdownWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Breakdown - ") + Text(m_breakdown->tree.Root()));
    if (!m_breakdown->complete) m_view.MarkFailure(m_breakdown->failure);

    // Where am I: Back, Up and the path of the shown folder, each part a button.
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("BreakdownBack"));
    m_back->setToolTip(QStringLiteral("Back to the folder shown before (Alt+Left)"));
    m_up = new QPushButton(QStringLiteral("Up"));
    m_up->setObjectName(QStringLiteral("BreakdownUp"));
    m_up->setToolTip(QStringLiteral("Up to the folder above (Backspace, Alt+Up)"));
    m_pathBar = new QWidget;
    m_pathBar->setObjectName(QStringLiteral("BreakdownPath"));
    m_pathBar->setAccessibleName(QStringLiteral("Shown folder"));
    // Never wider than the window gives it: a deep path is cut at the right.
    m_pathBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pathParts = new QHBoxLayout(m_pathBar);
    m_pathParts->setContentsMargins(0, 0, 0, 0);
    m_pathParts->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_back);
    top->addWidget(m_up);
    top->addWidget(m_pathBar, 1);

    m_model = new BreakdownItemModel(m_breakdown, m_view, this);
    m_tree = new QTreeView;
    m_tree->setObjectName(QStringLiteral("BreakdownTree"));
    m_tree->setAccessibleName(QStringLiteral("Folders and files"));
    m_tree->setUniformRowHeights(true);      // quick scrolling through long folders
    m_tree->setExpandsOnDoubleClick(false);  // a double-click zooms; the arrow opens
    m_tree->setModel(m_model);
    m_tree->setItemDelegateForColumn(BreakdownItemModel::kShare, new ShareDelegate(m_tree));
    // The indicator is set before sorting is enabled, because enabling sorting sorts at once by
    // the current indicator, so the tree opens sorted by lines, largest first.
    m_tree->header()->setSortIndicator(BreakdownItemModel::kLines, Qt::DescendingOrder);
    m_tree->setSortingEnabled(true);
    // The numbers can be dragged wider; the name takes what they leave, never less than a few
    // words (NameColumnFit, below).
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(60);
    // One width serves every number column: the width of a grouped seven-digit number plus 16
    // pixels. The file count gets three quarters of it.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0,000,000")) + 16;
    m_tree->setColumnWidth(BreakdownItemModel::kLines, digits);
    m_tree->setColumnWidth(BreakdownItemModel::kFiles, digits * 3 / 4);
    m_tree->setColumnWidth(BreakdownItemModel::kShare, digits);
    // The lines by kind, when the breakdown was opened with them.
    for (const int column :
         {BreakdownItemModel::kCode, BreakdownItemModel::kComment, BreakdownItemModel::kBlank}) {
        m_tree->setColumnWidth(column, digits);
        // The code, comment and blank columns stay hidden unless the tree carries the split by
        // kind.
        header->setSectionHidden(column, !m_breakdown->tree.HasSplit());
    }
    NameColumnFit::Keep(m_tree);
    // The root folder starts expanded, so its first level shows without a click.
    m_tree->expand(m_model->IndexOf(kRootFolder));

    m_map = new TreemapWidget(m_breakdown, m_view);
    m_details = new ElidedLabel;
    m_details->setObjectName(QStringLiteral("BreakdownDetails"));
    auto* right = new QWidget;
    auto* mapColumn = new QVBoxLayout(right);
    mapColumn->setContentsMargins(0, 0, 0, 0);
    mapColumn->addWidget(m_map, 1);
    mapColumn->addWidget(m_details);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setSizes({520, 440});
    splitter->setChildrenCollapsible(false);

    m_summary = new ElidedLabel;
    m_summary->setObjectName(QStringLiteral("BreakdownSummary"));
    const QString summary = Text(m_breakdown->Summary());
    const qsizetype failed = summary.indexOf(QStringLiteral(": Failed: "));
    // Keeps the head up to and past ": Failed: " whole, so only the failure reason is shortened.
    // For "3 files, 12 lines: Failed: x" the marker is found at 17, and 17 + 10 = 27 characters
    // are kept. With no marker, nothing is kept and the whole line is shortened in the middle.
    m_summary->SetText(summary, failed < 0 ? 0 : failed + 10);
    m_csv = new QPushButton(QStringLiteral("Export CSV..."));
    m_csv->setObjectName(QStringLiteral("ExportCsv"));
    auto* json = new QPushButton(QStringLiteral("Export JSON..."));
    json->setObjectName(QStringLiteral("ExportJson"));
    connect(m_csv, &QPushButton::clicked, this, &BreakdownWindow::ExportCsv);
    connect(json, &QPushButton::clicked, this, &BreakdownWindow::ExportJson);

    // The map's colours: by folder right below the zoom, or by language once the files' languages
    // are known.
    m_colours = new QComboBox;
    m_colours->setObjectName(QStringLiteral("BreakdownColours"));
    m_colours->setAccessibleName(QStringLiteral("Colour the map by"));
    m_colours->addItem(QStringLiteral("Colour by folder"));
    m_colours->addItem(QStringLiteral("Colour by language"));
    // The choice can only be changed when the files' languages are known.
    m_colours->setEnabled(m_breakdown->tree.HasLanguages());
    // Index 1 is the second item, by language, and any other index picks the top-folder scheme.
    // The map is repainted here because only the view's scheme changed.
    connect(m_colours, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_view.SetScheme(index == 1 ? mirrel::breakdown::ColourScheme::Language
                                    : mirrel::breakdown::ColourScheme::TopFolder);
        m_map->update();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_colours);
    bottom->addWidget(m_csv);
    bottom->addWidget(json);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // A place in a git repository gets the History view beside the breakdown, counted only once
    // it is first shown.
    if (auto sources = mirrel::presenter::HistorySourcesFor(m_breakdown->tree.Root(),
                                                            m_breakdown->projectType)) {
        m_tabs = new QTabWidget;
        m_tabs->setObjectName(QStringLiteral("BreakdownTabs"));
        m_tabs->setDocumentMode(true);
        m_tabs->addTab(splitter, QStringLiteral("Breakdown"));
        m_history = new HistoryView(std::move(sources));
        m_tabs->addTab(m_history, QStringLiteral("History"));
        // Counting starts on the first switch to the History tab. Start ignores later calls, so
        // going back and forth counts the history once.
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            if (m_tabs->widget(index) == m_history) m_history->Start();
        });
        layout->addWidget(m_tabs, 1);
    } else {
        layout->addWidget(splitter, 1);
    }
    layout->addLayout(bottom);
    // Tab order runs tree, map, colours, CSV, JSON. ShowPath puts the path parts between Up and
    // the tree.
    setTabOrder(m_tree, m_map);
    setTabOrder(m_map, m_colours);
    setTabOrder(m_colours, m_csv);
    setTabOrder(m_csv, json);

    // m_syncing is held while a tree selection is passed to the map, so any NodeSelected the map
    // raises meanwhile is dropped by SelectInTree rather than selecting the row again. The details
    // line is then recomputed with no hovered cell, so it falls back to the selection or the shown
    // folder.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing) return;
                m_syncing = true;
                m_map->SetSelected(m_model->NodeOf(current));
                ShowDetails(kNoNode);
                m_syncing = false;
            });
    connect(m_map, &TreemapWidget::NodeSelected, this, &BreakdownWindow::SelectInTree);
    connect(m_map, &TreemapWidget::NodeHovered, this, &BreakdownWindow::ShowDetails);
    connect(m_map, &TreemapWidget::ZoomChanged, this, &BreakdownWindow::ShowPath);
    // Enter or a double-click on a row shows it on the map (a file's folder for a file).
    connect(m_tree, &QTreeView::activated, this,
            [this](const QModelIndex& index) { m_map->ZoomTo(m_model->NodeOf(index)); });
    connect(m_back, &QPushButton::clicked, m_map, &TreemapWidget::Back);
    connect(m_up, &QPushButton::clicked, m_map, &TreemapWidget::ZoomOut);
    // Each shortcut is owned by this window and calls the given lambda when activated.
    const auto key = [this](QKeySequence sequence, auto slot) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_Backspace), [this] { m_map->ZoomOut(); });
    key(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { m_map->ZoomOut(); });
    key(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_map->Back(); });
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });

    // The path bar and the details line are filled once here, since no zoom or hover signal has
    // arrived yet.
    ShowPath();
    ShowDetails(kNoNode);
    // As large as it was, but never larger than the screen.
    const QRect screen = (parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
                             ->availableGeometry();
    // Asks for 1000 by 640 but takes no more than the available area of the parent's screen, or of
    // the primary screen for a window without a parent. On an 800 by 600 area it opens at 800 by
    // 600.
    resize(std::min(1000, screen.width()), std::min(640, screen.height()));
}

QString BreakdownWindow::SummaryText() const { return m_summary->Text(); }

QString BreakdownWindow::ShownSummary() const { return m_summary->ShownText(); }

QString BreakdownWindow::DetailsText() const { return m_details->Text(); }

// The tooltips hold the whole names, while the button texts may be shortened to kPartWidth. Only
// the current parts are found, because ShowPath moves the old ones off the bar before they are
// deleted.
QStringList BreakdownWindow::PathParts() const {
    QStringList parts;
    for (const QPushButton* part : m_pathBar->findChildren<QPushButton*>())
        parts.push_back(part->toolTip());
    return parts;
}

// Rebuilds the path bar from the view's zoom path, root first. Each part is a flat button, and " /
// " labels go between parts, never before the first.
void BreakdownWindow::ShowPath() {
    // A part may be the button whose click got here: it goes once the click is over, or with
    // the window.
    while (QLayoutItem* item = m_pathParts->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Moving the part onto the window takes it out of m_pathBar's children, so PathParts
            // no longer lists it while it waits to be deleted.
            widget->setParent(this);
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* previous = m_up;
    const std::vector<Node> path = m_view.ZoomPath();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Node folder = path[i];
        if (i > 0) {
            auto* separator = new QLabel(QStringLiteral(" / "));
            m_pathParts->addWidget(separator);
            separator->setVisible(true);
        }
        const QString name = Text(m_view.NameOf(folder));
        // The button text is shortened in the middle to kPartWidth pixels, while the tooltip and
        // the accessible name keep the whole name.
        auto* part = new QPushButton(fontMetrics().elidedText(name, Qt::ElideMiddle, kPartWidth));
        part->setObjectName(QStringLiteral("PathPart"));
        part->setFlat(true);
        part->setToolTip(name);
        part->setAccessibleName(name);
        part->setAutoDefault(false);
        // Each part captures its own folder number, so a click zooms the map to exactly that level
        // of the path.
        connect(part, &QPushButton::clicked, m_map, [this, folder] { m_map->ZoomTo(folder); });
        m_pathParts->addWidget(part);
        part->setVisible(true);
        // Chains the parts into the tab order in path order, starting from Up.
        setTabOrder(previous, part);
        previous = part;
    }
    // The stretch keeps the parts packed at the left of the bar.
    m_pathParts->addStretch(1);
    setTabOrder(previous, m_tree);
    // Back and Up are greyed whenever the view has nowhere to go.
    m_back->setEnabled(m_view.CanGoBack());
    m_up->setEnabled(m_view.CanZoomOut());
}

void BreakdownWindow::ShowDetails(quint32 node) {
    // The cell under the mouse, else the selection, else the shown folder.
    if (node == kNoNode) node = m_view.Selected();
    if (node == kNoNode) node = m_view.Zoom();
    m_details->SetText(Text(m_view.Details(node)));
}

// Shows a node chosen on the map in the tree. Its parents are expanded, nearest first, so the row
// can be shown; then it becomes current and is scrolled into view. m_syncing makes the tree's own
// currentChanged, raised by setCurrentIndex, return at once instead of sending the node back to
// the map.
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
           QStringLiteral("csv"), false);
}

void BreakdownWindow::ExportJson() {
    Export(QStringLiteral("Export the breakdown as JSON"), QStringLiteral("JSON files (*.json)"),
           QStringLiteral("json"), true);
}

// Suggests NAME-lines.EXT beside what was counted. A counted folder /src/app gives
// /src/app/app-lines.csv, and a counted file /src/main.cpp gives /src/main.cpp-lines.csv. A root
// with no file name gives breakdown-lines.csv in its folder.
void BreakdownWindow::Export(const QString& title, const QString& filter, const QString& extension,
                             bool json) {
    // NAME-lines.csv in the folder that was counted (beside a counted file).
    const QFileInfo root(Text(m_breakdown->tree.Root()));
    const QString folder = root.isDir() ? root.absoluteFilePath() : root.absolutePath();
    const QString name = root.fileName().isEmpty() ? QStringLiteral("breakdown") : root.fileName();
    QString path = m_chooser(this, title, filter,
                             QDir(folder).filePath(name + QStringLiteral("-lines.") + extension));
    if (path.isEmpty()) return;
    // A chosen name without a suffix gets the format's own: out becomes out.csv.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + extension;
    // The rows in the order and direction the tree shows them.
    const auto& count = *m_breakdown;
    // Both exporters get the tree, the view's current order, and the count's completeness and
    // failure text.
    const std::string text = json ? mirrel::breakdown::ExportJson(count.tree, m_view.Order(),
                                                                  count.complete, count.failure)
                                  : mirrel::breakdown::ExportCsv(count.tree, m_view.Order(),
                                                                 count.complete, count.failure);
    QFile file(path);
    // A failed open, a write shorter than the text, or a failed flush each end in one warning
    // naming the path and the file's error. The file is closed when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
}
