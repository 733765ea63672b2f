#pragma once
// How a count job tells the object that runs it what happened, as values. Events arrive
// synchronously, on the thread that runs the job, in walk order: a file's report, then its result,
// then the next file's report, and last the end of the job.

#include <cstdint>
#include <string>
#include <string_view>

#include "FileFailure.h"
#include "JobFailure.h"
#include "engine/languages/FileLanguage.h"
#include "engine/lines/LineSplit.h"

namespace mirrel {

// One file's result: its lines, or why it has none.
struct CountedFile {
    const std::string& path;     // as in the file's report
    std::int64_t lines = 0;      // 0 when it failed
    const FileFailure* failure;  // null when the file was read to its end
    LineSplit split{};           // when the job splits lines: code + comment + blank = lines
    FileLanguage language{};     // when the job tells languages (LineCounter::SetLanguages)
};

// How a job ended. After a failed job `total` holds the lines of the files counted before.
struct JobEnd {
    bool complete = false;      // the whole tree was walked
    std::int64_t total = 0;     // the lines counted
    const JobFailure& failure;  // why it did not complete; Reason::None when it did
};

class CountProgressReceiver {
public:
    // A file is about to be counted: its full path and the lines counted before it. `path` lives
    // only for the call: a receiver that keeps it copies it.
    virtual void OnFileReport(const std::string& path, std::int64_t totalBefore) = 0;

    // The file of the last report was counted. When it could not be opened or read it counts 0 and
    // the walk goes on when this returns (a window shows the failure in a box first). A file whose
    // count was stopped part-way gets no result: the job ends instead.
    virtual void OnFileCounted(const CountedFile& file) = 0;

    // The job is over: the last event of every job that does not end by an exception.
    virtual void OnJobEnded(const JobEnd& end) = 0;

    // Called often while the job works between reports (entries that are not counted, blocks of a
    // large file, waits for a worker), so that a window can keep answering the desktop. Must be
    // cheap; the default does nothing.
    virtual void OnStillCounting() {}

    // Asked after every event and every OnStillCounting: true abandons the job at once (it ends
    // with JobFailure::Reason::Stopped and no further report; a file being read counts nothing).
    // For a window whose user quits during a count. The default never stops.
    virtual bool StopRequested() { return false; }

protected:
    ~CountProgressReceiver() = default;
};

}  // namespace mirrel
