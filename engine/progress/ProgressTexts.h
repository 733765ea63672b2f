#pragma once
// The text reports of a count job, made from its events in this one place: each file's full path
// with the lines counted before it, and after a complete job "Complete!" with the final total.
// The window's status bar and total and mirrel-count's --reports lines show these texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "CountProgress.h"

namespace mirrel {

// The text of the last report of a job that walked its whole tree.
inline constexpr std::string_view kCompleteText = "Complete!";

class ProgressTextReceiver : public CountProgressReceiver {
public:
    void OnFileReport(const std::string& path, std::int64_t totalBefore) final {
        OnCountProgress(path, totalBefore);
    }
    // A receiver that wants each file's lines as well overrides this and calls it.
    void OnFileCounted(const CountedFile& file) override {
        if (file.failure != nullptr) OnFileFailure(*file.failure);
    }
    void OnJobEnded(const JobEnd& end) final {
        OnJobFinished(end);
        if (end.complete) OnCountProgress(std::string(kCompleteText), end.total);
    }

    // A report: a file's full path with the total before it, or kCompleteText with the final
    // total. `text` lives only for the call.
    virtual void OnCountProgress(const std::string& text, std::int64_t total) = 0;

    // The file of the last report could not be opened or read.
    virtual void OnFileFailure(const FileFailure&) {}

    // The job is over, complete or not; a complete job's completion report follows at once.
    virtual void OnJobFinished(const JobEnd&) {}

protected:
    ~ProgressTextReceiver() = default;
};

}  // namespace mirrel
