#pragma once
// A receiver that hands every report of a job on to another receiver, unchanged. Whatever must see
// the reports on their way derives from it and overrides only the report it handles itself: the
// Windows dialog takes the progress report through its window as UM_COUNTPROGRESS, and the tests
// record what the window shows after each report.

#include <cstdint>
#include <string>

#include "engine/progress/ProgressTexts.h"

namespace mirrel::presenter {

class ReportRelay : public ProgressTextReceiver {
public:
    // `next` must outlive the relay; it need not be constructed yet, only before the first report.
    explicit ReportRelay(ProgressTextReceiver& next) : m_next(next) {}

    void OnCountProgress(const std::string& text, std::int64_t total) override {
        m_next.OnCountProgress(text, total);
    }
    // The next receiver reports the file's failure itself (ProgressTextReceiver::OnFileCounted).
    void OnFileCounted(const CountedFile& file) override { m_next.OnFileCounted(file); }
    void OnFileFailure(const FileFailure& failure) override { m_next.OnFileFailure(failure); }
    void OnJobFinished(const JobEnd& end) override { m_next.OnJobFinished(end); }
    void OnStillCounting() override { m_next.OnStillCounting(); }
    bool StopRequested() override { return m_next.StopRequested(); }

protected:
    ~ReportRelay() = default;

private:
    ProgressTextReceiver& m_next;
};

}  // namespace mirrel::presenter
