#pragma once
// The breakdown of the dialog's last count in a window of its own: a path bar of the folder the
// map shows (with Up and Back), the folders and files as a sortable tree beside their treemap,
// selection kept the same in both, a details line for the cell under the mouse, a summary line,
// and the table exported as CSV or JSON in the order shown. What it shows lives in one view state
// (report/BreakdownView.h), the same as the Windows window's.
//
// Keys: Enter on a row or on the map zooms in, Backspace and Alt+Up go up, Alt+Left goes back,
// Esc and Ctrl+W close.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "presenter/LastBreakdown.h"
#include "report/BreakdownView.h"

class BreakdownItemModel;
class ElidedLabel;
class HistoryView;
class QHBoxLayout;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTreeView;
class TreemapWidget;

class BreakdownWindow final : public QWidget {
    Q_OBJECT

public:
    explicit BreakdownWindow(std::shared_ptr<const mirrel::breakdown::CountBreakdown> breakdown,
                             QWidget* parent = nullptr);

    // Asks where to save an export, starting at `suggested` (a name in the counted folder); an
    // empty answer cancels. Replaceable so that tests need no real file dialog.
    using SaveChooser = std::function<QString(QWidget* parent, const QString& title,
                                              const QString& filter, const QString& suggested)>;
    void SetSaveChooser(SaveChooser chooser) { m_chooser = std::move(chooser); }

    QTreeView* TreeView() const { return m_tree; }
    TreemapWidget* Treemap() const { return m_map; }
    BreakdownItemModel* Model() const { return m_model; }
    QComboBox* Colours() const { return m_colours; }
    // The History view and the tabs that hold it beside the breakdown; null when the counted place
    // has no git history (or the build no git).
    HistoryView* History() const { return m_history; }
    QTabWidget* Tabs() const { return m_tabs; }
    const mirrel::breakdown::BreakdownView& View() const { return m_view; }
    QString SummaryText() const;
    // The summary as drawn now, shortened to its width.
    QString ShownSummary() const;
    QString DetailsText() const;
    // The texts of the path bar's parts, from the root to the zoomed folder.
    QStringList PathParts() const;

public slots:
    void ExportCsv();
    void ExportJson();

private:
    void Export(const QString& title, const QString& filter, const QString& extension, bool json);
    void SelectInTree(quint32 node);
    void ShowPath();
    void ShowDetails(quint32 node);

    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_breakdown;
    mirrel::breakdown::BreakdownView m_view;
    BreakdownItemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    TreemapWidget* m_map = nullptr;
    ElidedLabel* m_summary = nullptr;
    ElidedLabel* m_details = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_up = nullptr;
    QWidget* m_pathBar = nullptr;  // the parts of the path, rebuilt on each zoom
    QHBoxLayout* m_pathParts = nullptr;
    QComboBox* m_colours = nullptr;  // by folder or by language
    QPushButton* m_csv = nullptr;
    SaveChooser m_chooser;
    QTabWidget* m_tabs = nullptr;
    HistoryView* m_history = nullptr;
    bool m_syncing = false;  // a selection being passed from one view to the other
};
