#pragma once
// What a count job told its receiver: every report and every file failure, in the order they came.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/lines/CountFileLines.h"
#include "engine/walk/LineCounter.h"
#include "engine/progress/ProgressTexts.h"

namespace mirrel::testing {

struct Report {
    std::string text;
    std::int64_t total;
    bool operator==(const Report&) const = default;
};

// The reports of a job that counts `order`'s files in that order, each with its lines from
// `lines`, and then completes.
inline std::vector<Report> ExpectedReports(const std::vector<std::string>& order,
                                           const std::map<std::string, int>& lines) {
    std::vector<Report> expected;
    std::int64_t total = 0;
    for (const std::string& path : order) {
        expected.push_back({path, total});
        total += lines.at(path);
    }
    expected.push_back({std::string(kCompleteText), total});
    return expected;
}

// Sees the job's events as the text reports every front end shows, and also keeps each file's own
// result and the job's end as they came.
class RecordingReceiver final : public ProgressTextReceiver {
public:
    void OnFileCounted(const CountedFile& file) override {
        counted.push_back({file.path, file.lines});
        ProgressTextReceiver::OnFileCounted(file);
    }
    void OnJobFinished(const JobEnd& end) override {
        ++ends;
        endComplete = end.complete;
        endTotal = end.total;
    }
    void OnCountProgress(const std::string& text, std::int64_t total) override {
        reports.push_back({text, total});
        events.push_back(std::to_string(total) + "\t" + text);
    }
    void OnFileFailure(const FileFailure& failure) override {
        failures.push_back(failure);
        messages.push_back(FailureMessage(failure));
        events.push_back("failure\t" + messages.back());
        if (onFailure) onFailure(failure);
    }

    std::vector<Report> reports;
    std::vector<FileFailure> failures;
    std::vector<std::string> messages;  // FailureMessage of each failure
    std::vector<std::string> events;    // reports and failures in one stream, as they came
    std::function<void(const FileFailure&)> onFailure;          // runs while the failure is "shown"
    std::vector<std::pair<std::string, std::int64_t>> counted;  // each file's own lines
    int ends = 0;                                               // OnJobEnded calls
    bool endComplete = false;
    std::int64_t endTotal = -1;
};

// One job and everything it left behind.
struct JobRecord {
    bool complete = false;
    std::vector<Report> reports;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    std::int64_t total = 0;
    std::vector<std::string> pending;  // what the job never reached
    JobFailure failure;
};

inline JobRecord RunJob(LineCounter& counter, int type = 1) {
    counter.SetProjectType(type);
    RecordingReceiver receiver;
    const bool complete = counter.Run(receiver);
    // Every job ends with exactly one end event that agrees with Run, and each file's own lines
    // add up to the total.
    EXPECT_EQ(receiver.ends, 1);
    EXPECT_EQ(receiver.endComplete, complete);
    EXPECT_EQ(receiver.endTotal, counter.Total());
    std::int64_t sum = 0;
    for (const auto& file : receiver.counted) sum += file.second;
    EXPECT_EQ(sum, counter.Total());
    return {complete,        receiver.reports,  receiver.messages, receiver.events,
            counter.Total(), counter.Pending(), counter.Failure()};
}

inline JobRecord RunJob(const std::string& root, int type = 1) {
    LineCounter counter;
    counter.SetRoot(root);
    return RunJob(counter, type);
}

// One file counted on its own, with the messages it caused.
struct FileCount {
    std::int64_t lines = 0;
    std::vector<std::string> messages;
};

inline FileCount CountFile(const std::string& path) {
    const SilentCount count = CountFileLines(path);
    FileCount result{count.lines, {}};
    if (count.failure) result.messages.push_back(FailureMessage(*count.failure));
    return result;
}

}  // namespace mirrel::testing
