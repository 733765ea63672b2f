#pragma once
// The breakdown window's History view: the lines of every commit of the counted place's history
// as a stacked area chart, by top folder or by language, counted in the background once asked
// for (Start), growing as the commits arrive. A progress bar of the commits done, a Stop button
// that ends the count at any time, a status line that says how it ended (never "Complete!" for a
// count that is not), and beside the chart the commit under the mouse with its totals, the last
// commit's when the mouse is elsewhere.

#include <QWidget>
#include <memory>
#include <vector>

#include "engine/history/HistoryPoint.h"
#include "presenter/HistoryJob.h"
#include "presenter/HistorySources.h"

class HistoryChartWidget;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class HistoryView final : public QWidget {
    Q_OBJECT

public:
    explicit HistoryView(mirrel::presenter::HistorySourceMaker sources, QWidget* parent = nullptr);
    ~HistoryView() override;

    // Counts the history, unless it is counted or being counted.
    void Start();
    bool Started() const { return m_started; }
    // Whether a count is running.
    bool Running() const { return m_job != nullptr; }

    HistoryChartWidget* Chart() const { return m_chart; }
    const std::vector<mirrel::HistoryPoint>& Points() const { return m_points; }
    QString StatusText() const;
    QString DetailsText() const;

public slots:
    void Stop();

private:
    void Restart();
    void Poll();  // takes what the job has counted
    void ShowStatus();
    void ShowDetails(int index);

    mirrel::presenter::HistorySourceMaker m_sources;
    std::unique_ptr<mirrel::presenter::HistoryJob> m_job;
    mirrel::presenter::HistoryJob::Update m_state;  // the last taken, without its points
    std::vector<mirrel::HistoryPoint> m_points;
    bool m_started = false;

    QComboBox* m_parts = nullptr;  // by folder or by language
    QPushButton* m_stop = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_note = nullptr;
    HistoryChartWidget* m_chart = nullptr;
    QTimer* m_redraw = nullptr;  // the chart is drawn again at most this often during a count
    QLabel* m_details = nullptr;
};
