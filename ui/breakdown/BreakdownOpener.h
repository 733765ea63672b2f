#pragma once
// How the dialog opens the breakdown of its last count without a control of its own: Ctrl+B and
// the item "Breakdown..." of its context menu, greyed before any count has ended. One window at
// a time; opening again brings it forward with the newest count.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "presenter/LastBreakdown.h"

class BreakdownWindow;
class QMenu;
class QWidget;

class BreakdownOpener final : public QObject {
    Q_OBJECT

public:
    using Source = std::function<std::shared_ptr<const mirrel::breakdown::CountBreakdown>()>;
    BreakdownOpener(QWidget* dialog, Source last);

    // The context menu as it would show now.
    QMenu* MakeMenu(QWidget* parent);
    BreakdownWindow* Window() const;

public slots:
    void Open();

private:
    QWidget* m_dialog;
    Source m_last;
    QPointer<BreakdownWindow> m_window;
    std::shared_ptr<const mirrel::breakdown::CountBreakdown> m_shown;  // the count's own
    bool m_opening = false;
};
