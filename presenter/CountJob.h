#pragma once
// The count job as the main window's presenter drives it: a root to walk and a run for a type.
// The window's job is a LineCounter (LineCounterJob.h); the presenter's tests script one.

#include <string>

#include "engine/progress/ProgressTexts.h"

namespace mirrel::presenter {

class CountJob {
public:
    // Stores the root search pattern of later runs; an empty one is refused (false).
    virtual bool SetRoot(std::string root) = 0;

    // Runs one job over the stored root for `projectType`, reporting to `receiver` on this
    // thread; ends with OnJobEnded unless it throws. True when the whole tree was walked.
    virtual bool Run(int projectType, ProgressTextReceiver& receiver) = 0;

protected:
    ~CountJob() = default;
};

}  // namespace mirrel::presenter
