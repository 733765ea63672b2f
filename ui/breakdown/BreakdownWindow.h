#pragma once
// The breakdown of the dialog's last count in a window of its own: the folders and files as a
// sortable tree beside their treemap, selection kept the same in both, a summary line, and the
// table exported as CSV or JSON.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "presenter/LastBreakdown.h"

class BreakdownItemModel;
class QLabel;
class QTreeView;
class TreemapWidget;

class BreakdownWindow final : public QWidget {
    Q_OBJECT

public:
    explicit BreakdownWindow(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                             QWidget* parent = nullptr);

    // Asks where to save an export; an empty answer cancels. Replaceable so that tests need no
    // real file dialog.
    using SaveChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    void SetSaveChooser(SaveChooser chooser) { m_chooser = std::move(chooser); }

    QTreeView* TreeView() const { return m_tree; }
    TreemapWidget* Treemap() const { return m_map; }
    BreakdownItemModel* Model() const { return m_model; }
    QString SummaryText() const;

public slots:
    void ExportCsv();
    void ExportJson();

private:
    void Export(const QString& title, const QString& filter, bool json);
    void SelectInTree(quint32 node);

    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_breakdown;
    BreakdownItemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    TreemapWidget* m_map = nullptr;
    QLabel* m_summary = nullptr;
    SaveChooser m_chooser;
    bool m_syncing = false;  // a selection being passed from one view to the other
};
