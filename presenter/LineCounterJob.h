/*
 * Adapts a LineCounter, held by reference, to CountJob: roots pass straight through, and each run
 * first sets the project type on the counter.
 */
#pragma once
// The window's count job: its LineCounter, driven through CountJob.

#include <string>
#include <utility>

#include "engine/walk/LineCounter.h"
#include "presenter/CountJob.h"

namespace mirrel::presenter {

class LineCounterJob final : public CountJob {
public:
    // The counter is not owned and must outlive the job.
    explicit LineCounterJob(LineCounter& counter) : m_counter(counter) {}

    bool SetRoot(std::string root) override { return m_counter.SetRoot(std::move(root)); }
    bool Run(int projectType, ProgressTextReceiver& receiver) override {
        // CountJob passes the type per run, so it is set on the counter each time before running.
        m_counter.SetProjectType(projectType);
        return m_counter.Run(receiver);
    }

private:
    LineCounter& m_counter;
};

}  // namespace mirrel::presenter
