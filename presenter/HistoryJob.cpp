#include "HistoryJob.h"

#include <exception>
#include <utility>

namespace mirrel::presenter {
namespace {

constexpr const char* kUnreadable = "The history could not be read.";

}  // namespace

HistoryJob::HistoryJob(std::unique_ptr<HistorySource> source, std::function<void()> wake)
    : m_source(std::move(source)), m_wake(std::move(wake)), m_thread([this] { Work(); }) {}

HistoryJob::~HistoryJob() {
    Stop();
    m_thread.join();
}

void HistoryJob::Stop() { m_stop = true; }

HistoryJob::Update HistoryJob::Take() {
    const std::lock_guard lock(m_mutex);
    m_woken = false;
    Update update;
    update.state = m_update.state;
    update.commits = m_update.commits;
    update.note = m_update.note;
    update.error = m_update.error;
    update.points.swap(m_update.points);
    return update;
}

void HistoryJob::Wake() {
    if (m_woken || !m_wake) return;
    m_woken = true;
    m_wake();
}

void HistoryJob::Work() {
    std::string error;
    bool whole = false;
    try {
        if (!m_source->Open(error)) {
            const std::lock_guard lock(m_mutex);
            m_update.state = State::Failed;
            m_update.error = error.empty() ? std::string(kUnreadable) : error;
            Wake();
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_update.commits = m_source->Commits();
            m_update.note = m_source->Note();
            m_update.state = m_stop ? State::Stopped : State::Counting;
            Wake();
            if (m_stop) return;
        }
        whole = m_source->Run(
            [this](const HistoryPoint& point) {
                const std::lock_guard lock(m_mutex);
                m_update.points.push_back(point);
                Wake();
            },
            m_stop, error);
    } catch (const std::exception& failure) {
        // Out of memory on a huge history, most likely: the window stays, the count ends.
        whole = false;
        error = std::string("The history could not be counted: ") + failure.what();
    }
    const std::lock_guard lock(m_mutex);
    // A stop asked for is a stop, whatever the count said as it ended; an end without a stop and
    // without all its commits is a failure, never complete.
    if (whole) {
        m_update.state = State::Complete;
    } else if (m_stop) {
        m_update.state = State::Stopped;
    } else {
        m_update.state = State::Failed;
        m_update.error = error.empty() ? std::string(kUnreadable) : error;
    }
    Wake();
}

}  // namespace mirrel::presenter
