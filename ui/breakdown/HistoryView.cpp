/*
 * Counts a repository's history on a HistoryJob and shows it as it grows: a choice of bands, a
 * progress bar with Stop, a status line, a note, the chart and one commit's details. Nothing runs
 * until Start. Restart drops any job, clears the points and makes a new job from the source maker,
 * and the job's callback queues Poll on this view. Poll takes the job's update, appends its points
 * and keeps its state. It redraws the chart at most every 100 ms while counting and at once when
 * the job ends, and ShowStatus turns the state into the texts.
 */
#include "HistoryView.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "report/GroupedNumber.h"
#include "report/HistoryChart.h"
#include "ui/breakdown/HistoryChartWidget.h"

using mirrel::presenter::HistoryJob;

namespace {

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

QString Number(std::size_t number) {
    return Text(mirrel::report::GroupedNumber(static_cast<std::int64_t>(number)));
}

// Only a count of exactly one takes the singular noun.
QString Commits(std::size_t number) {
    return Number(number) + (number == 1 ? QStringLiteral(" commit") : QStringLiteral(" commits"));
}

// A line from the counter ("the repository has no commits yet") as a sentence.
QString Sentence(const std::string& line) {
    // Capitalises the first letter and adds a full stop when the text does not already end in one.
    // An empty line gives just ".".
    QString text = Text(mirrel::report::ShownText(line));
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

constexpr int kRedrawMs = 100;

}  // namespace

HistoryView::HistoryView(mirrel::presenter::HistorySourceMaker sources, QWidget* parent)
    : QWidget(parent), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("HistoryView"));
    m_parts = new QComboBox;
    m_parts->setObjectName(QStringLiteral("HistoryParts"));
    m_parts->setAccessibleName(QStringLiteral("Bands of the chart"));
    m_parts->addItem(QStringLiteral("By folder"));
    m_parts->addItem(QStringLiteral("By language"));
    m_parts->setToolTip(
        QStringLiteral("By folder: the files of the counted type, a band per top folder. "
                       "By language: every language, a band each."));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("HistoryProgress"));
    m_progress->setAccessibleName(QStringLiteral("Commits counted"));
    m_progress->setFormat(QStringLiteral("%v of %m commits"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_stop = new QPushButton(QStringLiteral("Stop"));
    m_stop->setObjectName(QStringLiteral("HistoryStop"));
    m_stop->setToolTip(QStringLiteral("Stop counting: the commits counted so far stay"));
    m_stop->setEnabled(false);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("HistoryStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("HistoryNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();
    m_chart = new HistoryChartWidget;
    m_details = new QLabel;
    m_details->setObjectName(QStringLiteral("HistoryDetails"));
    m_details->setAccessibleName(QStringLiteral("Commit"));
    m_details->setTextFormat(Qt::PlainText);  // summaries and names are text, never markup
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_details->setWordWrap(true);
    // A fixed width keeps the chart the same size whatever commit text is shown.
    m_details->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 34);
    // The single-shot timer gathers the points of many polls into one redraw. The first arrival
    // starts it, and later arrivals while it runs only add points, so the chart is rebuilt about
    // once per 100 ms while counting.
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(kRedrawMs);
    connect(m_redraw, &QTimer::timeout, this, [this] {
        m_chart->SetPoints(m_points);
        ShowDetails(m_chart->Marked());
    });

    auto* top = new QHBoxLayout;
    top->addWidget(m_parts);
    top->addWidget(m_progress, 1);
    top->addWidget(m_stop);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_chart, 1);
    middle->addWidget(m_details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_status);
    layout->addWidget(m_note);
    layout->addLayout(middle, 1);
    setTabOrder(m_parts, m_stop);
    setTabOrder(m_stop, m_chart);

    connect(m_stop, &QPushButton::clicked, this, &HistoryView::Stop);
    // Changing the bands before the first Start only sets the choice; after Start, counting begins
    // again with the new choice.
    connect(m_parts, &QComboBox::currentIndexChanged, this, [this] {
        if (m_started) Restart();
    });
    connect(m_chart, &HistoryChartWidget::PointMarked, this, &HistoryView::ShowDetails);
    m_status->setText(QStringLiteral("The history is counted when this view is first shown."));
}

HistoryView::~HistoryView() {
    // The job's thread posts to this view: it ends before the view does.
    m_job.reset();
}

// Start runs once, and later calls do nothing.
void HistoryView::Start() {
    if (m_started) return;
    m_started = true;
    Restart();
}

void HistoryView::Stop() {
    if (m_job) m_job->Stop();
}

// The old job goes first, before its points and state are cleared. The maker is asked for
// by-language sources when the second item is chosen. No maker, or a null source, is shown as a
// failure with no job, so Stop stays greyed.
void HistoryView::Restart() {
    m_job.reset();
    m_redraw->stop();
    m_points.clear();
    m_chart->SetPoints(m_points);
    m_state = {};
    std::unique_ptr<mirrel::presenter::HistorySource> source =
        m_sources ? m_sources(m_parts->currentIndex() == 1) : nullptr;
    if (source == nullptr) {
        m_state.state = HistoryJob::State::Failed;
        m_state.error = "there is no git history here";
    } else {
        // The callback only queues Poll, so Poll runs on this view's thread whichever thread calls
        // it.
        m_job = std::make_unique<HistoryJob>(std::move(source), [this] {
            QMetaObject::invokeMethod(this, &HistoryView::Poll, Qt::QueuedConnection);
        });
    }
    ShowStatus();
    ShowDetails(-1);
}

void HistoryView::Poll() {
    // A Poll queued before the job was dropped finds no job and does nothing.
    if (!m_job) return;
    HistoryJob::Update update = m_job->Take();
    // The points are moved out of the update before it becomes m_state, so m_state keeps the
    // state, counts, error and note without a second copy of the points.
    const bool arrived = !update.points.empty();
    for (mirrel::HistoryPoint& point : update.points) m_points.push_back(std::move(point));
    update.points.clear();
    m_state = std::move(update);
    const bool ended = m_state.state == HistoryJob::State::Complete ||
                       m_state.state == HistoryJob::State::Stopped ||
                       m_state.state == HistoryJob::State::Failed;
    // An ended job is drawn in full at once, without waiting for the timer. While counting, new
    // points start the timer only if it is not already running.
    if (ended) {
        m_job.reset();  // its thread has ended or is about to
        m_redraw->stop();
        m_chart->SetPoints(m_points);
        ShowDetails(m_chart->Marked());
    } else if (arrived && !m_redraw->isActive()) {
        m_redraw->start();
    }
    ShowStatus();
}

void HistoryView::ShowStatus() {
    const std::size_t done = m_points.size(), commits = m_state.commits;
    // The range is never empty. With 0 commits it is 0..1 and the value stays 0; with 120 commits
    // and 45 points the bar shows 45 of 120, and the value is capped at the top of the range.
    m_progress->setRange(0, static_cast<int>(std::max<std::size_t>(commits, 1)));
    m_progress->setValue(static_cast<int>(std::min(done, std::max<std::size_t>(commits, 1))));
    // No "0 of 1 commits" for a history that has none.
    m_progress->setTextVisible(commits > 0);
    m_stop->setEnabled(m_job != nullptr);
    std::size_t incomplete = 0;
    // Counts the commits whose point carries a failure; two of them add " 2 commits were not read
    // whole." to the status.
    for (const mirrel::HistoryPoint& point : m_points) incomplete += point.failure.empty() ? 0 : 1;
    const QString unread =
        incomplete == 0 ? QString()
                        : QStringLiteral(" ") + Commits(incomplete) +
                              (incomplete == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
                              QStringLiteral(" not read whole.");
    QString status;
    switch (m_state.state) {
        case HistoryJob::State::Opening:
            status = QStringLiteral("Reading the history...");
            m_progress->setRange(0, 0);  // busy until the commits are known
            break;
        case HistoryJob::State::Counting:
            status = QStringLiteral("Counting the history: ") + Number(done) +
                     QStringLiteral(" of ") + Commits(commits) + QStringLiteral("...");
            break;
        case HistoryJob::State::Complete:
            status = Commits(done) + QStringLiteral(": Complete!") + unread;
            break;
        case HistoryJob::State::Stopped:
            status = QStringLiteral("Stopped after ") + Number(done) + QStringLiteral(" of ") +
                     Commits(commits) + QStringLiteral(": the chart shows those only.") + unread;
            break;
        case HistoryJob::State::Failed:
            // With no commits counted, the status is the error alone as a sentence; otherwise it
            // also says how far the count got.
            status = done == 0 ? Sentence(m_state.error)
                               : QStringLiteral("Failed after ") + Number(done) +
                                     QStringLiteral(" of ") + Commits(commits) +
                                     QStringLiteral(": ") + Sentence(m_state.error) + unread;
            break;
    }
    m_status->setText(status);
    // The note line is hidden whenever the job gives no note.
    m_note->setText(Sentence(m_state.note));
    m_note->setVisible(!m_state.note.empty());
}

void HistoryView::ShowDetails(int index) {
    // The commit under the mouse, else the last one.
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        index = static_cast<int>(m_points.size()) - 1;
    const mirrel::report::HistoryChart* chart = m_chart->Chart();
    if (index < 0 || chart == nullptr) {
        m_details->clear();
        return;
    }
    QStringList lines;
    for (const std::string& line :
         chart->Details(m_points[static_cast<std::size_t>(index)], static_cast<std::size_t>(index)))
        lines << Text(line);
    m_details->setText(lines.join(QLatin1Char('\n')));
}

QString HistoryView::StatusText() const { return m_status->text(); }

QString HistoryView::DetailsText() const { return m_details->text(); }
