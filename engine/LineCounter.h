#pragma once
// The count job: walks a directory tree depth-first and counts the lines of every file that the
// project type admits, reporting each file before it is counted and the end of the job.

#include <cstdint>
#include <string>
#include <vector>

#include "CountProgress.h"

namespace mirrel {

class LineCounter {
public:
    LineCounter() = default;
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;

    // Stores the root search pattern of later jobs: a directory followed by "/*" (its whole tree),
    // or a bare path (the one entry it names). An empty pattern is refused (false, root unchanged).
    // Whether the path exists is not checked here; a root that cannot be listed fails the job.
    bool SetRoot(std::string strRoot);

    // Runs one job over m_strRoot for m_nProjectType, reporting to `receiver` on this thread.
    // True when the whole tree was walked (the last report was the completion report); false when
    // a listing could not be opened or read, no root is stored, or a file was met while the type
    // is below 1 (no completion report). Either way m_nTotal holds the lines counted.
    bool Run(CountProgressReceiver& receiver);

    std::string m_strRoot;                // root pattern of the next job
    std::vector<std::string> m_vecPending;  // patterns still to list, taken from the back
    std::int64_t m_nTotal = 0;            // lines counted by the current or last job
    int m_nProjectType = 0;               // set by the caller before each Run

private:
    // Lists one pattern: queues its subdirectories, reports and counts its admitted files.
    bool ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver);
};

}  // namespace mirrel
