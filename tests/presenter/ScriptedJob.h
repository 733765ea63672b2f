#pragma once
// A count job that plays a script instead of walking a tree, so that the presenter's tests need no
// file system and run alike on Linux and under Wine. It keeps the engine's side of the contract:
// each file's report then its result, the total before each report, a stop check after every
// event, and one end event last.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/progress/CountProgress.h"
#include "engine/progress/JobFailure.h"
#include "presenter/CountJob.h"

namespace mirrel::testing {

struct ScriptStep {
    enum class Kind { File, Pulse, Fail };
    Kind kind = Kind::Pulse;
    std::string path;                    // File: the file reported
    std::int64_t lines = 0;              // File: its lines when it was read
    std::optional<FileFailure> failure;  // File: why it could not be read
    JobFailure jobFailure;               // Fail: why the job ends there
};

// A file that counts `lines`.
inline ScriptStep File(std::string path, std::int64_t lines) {
    return {ScriptStep::Kind::File, std::move(path), lines, {}, {}};
}
// A file that could not be read, for `cause`.
inline ScriptStep Unreadable(std::string path, FileErrorCause cause) {
    FileFailure failure{cause, 0, path};
    return {ScriptStep::Kind::File, std::move(path), 0, std::move(failure), {}};
}
// Work between reports: the job lets the receiver keep the window alive.
inline ScriptStep Pulse() { return {}; }
// The job fails here; what was counted so far stays its total.
inline ScriptStep Fail(JobFailure failure) {
    return {ScriptStep::Kind::Fail, {}, 0, {}, std::move(failure)};
}

class ScriptedJob final : public presenter::CountJob {
public:
    using Reason = JobFailure::Reason;

    bool SetRoot(std::string root) override {
        if (root.empty()) return false;
        this->root = std::move(root);
        return true;
    }

    bool Run(int projectType, ProgressTextReceiver& receiver) override {
        runs.push_back(projectType);
        std::int64_t total = 0;
        const auto end = [&](const JobFailure& failure) {
            ends.push_back(failure.reason);
            const bool complete = failure.reason == Reason::None;
            receiver.OnJobEnded({complete, total, failure});
            return complete;
        };
        const JobFailure stopped{Reason::Stopped, {}, 0};
        for (const ScriptStep& step : script) {
            switch (step.kind) {
                case ScriptStep::Kind::File: {
                    receiver.OnFileReport(step.path, total);
                    if (receiver.StopRequested()) return end(stopped);
                    const FileFailure* failure = step.failure ? &*step.failure : nullptr;
                    const CountedFile counted{step.path, failure ? 0 : step.lines, failure};
                    total += counted.lines;
                    receiver.OnFileCounted(counted);
                    break;
                }
                case ScriptStep::Kind::Pulse:
                    receiver.OnStillCounting();
                    break;
                case ScriptStep::Kind::Fail:
                    return end(step.jobFailure);
            }
            if (receiver.StopRequested()) return end(stopped);
        }
        return end({});
    }

    std::vector<ScriptStep> script;  // what every run plays; it completes unless a step fails it
    std::string root;                // the root stored last
    std::vector<int> runs;           // the project type of each run, in order
    std::vector<Reason> ends;        // how each run ended
};

}  // namespace mirrel::testing
