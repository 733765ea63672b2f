// The count of a history behind the History view, without a window: how it ends (complete,
// stopped, failed, a source that throws), never complete without every commit, and a wake per
// batch rather than per commit.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "presenter/HistoryJob.h"

namespace mirrel::presenter {
namespace {

using State = HistoryJob::State;

// Counts `points` commits, then ends as `end` says; `Release` lets a held count go on.
class Source final : public HistorySource {
public:
    enum class End { Whole, Fail, Throw, HoldUntilStop };
    Source(int points, End end) : m_points(points), m_end(end) {}

    bool Open(std::string&) override { return true; }
    std::size_t Commits() const override { return 10; }
    std::string Note() const override { return "shallow"; }
    bool Run(const std::function<void(const HistoryPoint&)>& onPoint, const std::atomic<bool>& stop,
             std::string& error) override {
        for (int i = 0; i < m_points; ++i) {
            HistoryPoint point;
            point.lines = i;
            onPoint(point);
        }
        switch (m_end) {
            case End::Whole:
                return true;
            case End::Fail:
                error = "a tree is missing";
                return false;
            case End::Throw:
                throw std::bad_alloc();
            case End::HoldUntilStop:
                while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                error = "stopped";
                return false;
        }
        return false;
    }

private:
    int m_points;
    End m_end;
};

// Waits for wakes as a window's event loop would, taking what each one announces.
struct Taker {
    std::mutex mutex;
    std::condition_variable woken;

    std::function<void()> Wake() {
        return [this] {
            const std::lock_guard lock(mutex);
            woken.notify_all();
        };
    }
    // Takes until the job has ended; the commits taken on the way.
    HistoryJob::Update Until(HistoryJob& job, bool ended = true) {
        HistoryJob::Update all;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                woken.wait_for(lock, std::chrono::milliseconds(20));
            }
            HistoryJob::Update update = job.Take();
            for (auto& point : update.points) all.points.push_back(std::move(point));
            all.state = update.state;
            all.commits = update.commits;
            all.note = update.note;
            all.error = update.error;
            const bool over = all.state != State::Opening && all.state != State::Counting;
            if (over == ended && (ended || !all.points.empty())) return all;
        }
    }
};

TEST(HistoryJob, EndsAsItsCountEndsAndNeverCompleteWithoutEveryCommit) {
    const struct {
        Source::End end;
        State state;
        const char* error;
    } cases[] = {
        {Source::End::Whole, State::Complete, ""},
        {Source::End::Fail, State::Failed, "a tree is missing"},
        {Source::End::Throw, State::Failed, "The history could not be counted: std::bad_alloc"},
    };
    for (const auto& c : cases) {
        Taker taker;
        HistoryJob job(std::make_unique<Source>(4, c.end), taker.Wake());
        const HistoryJob::Update update = taker.Until(job);
        EXPECT_EQ(update.state, c.state);
        EXPECT_EQ(update.error, c.error);
        EXPECT_EQ(update.points.size(), 4u);
        EXPECT_EQ(update.commits, 10u);
        EXPECT_EQ(update.note, "shallow");
    }
}

TEST(HistoryJob, StopEndsAHeldCountWithTheCommitsSoFar) {
    Taker taker;
    HistoryJob job(std::make_unique<Source>(3, Source::End::HoldUntilStop), taker.Wake());
    HistoryJob::Update update = taker.Until(job, false);
    EXPECT_EQ(update.state, State::Counting);
    job.Stop();
    const HistoryJob::Update rest = taker.Until(job);
    EXPECT_EQ(rest.state, State::Stopped);
    EXPECT_EQ(update.points.size() + rest.points.size(), 3u);
    EXPECT_TRUE(rest.error.empty());
}

// A window that never takes is woken once, however many commits wait for it; a job left running
// is stopped and waited for.
TEST(HistoryJob, OneWakeUntilTakenAndALeftJobStopsAndWaits) {
    for (const Source::End end : {Source::End::Whole, Source::End::HoldUntilStop}) {
        std::atomic<int> wakes{0};
        {
            HistoryJob job(std::make_unique<Source>(50, end), [&] { ++wakes; });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(wakes.load(), 1);
    }
}

}  // namespace
}  // namespace mirrel::presenter
