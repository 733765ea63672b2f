#pragma once
// How a count job tells the object that runs it where it is. Reports and file failures arrive
// synchronously, on the thread that runs the job, in walk order: a file's report, then its failure
// if it has one, then the next file's report.

#include <cstdint>
#include <string>
#include <string_view>

#include "FileFailure.h"

namespace mirrel {

// The text of the last report of a job that walked its whole tree.
inline constexpr std::string_view kCompleteText = "Complete!";

class CountProgressReceiver {
public:
    // A file report (text: the file's full path; total: the lines counted before this file) or the
    // completion report (text: kCompleteText; total: the job's final total). `text` lives only for
    // the call: a receiver that keeps it copies it.
    virtual void OnCountProgress(const std::string& text, std::int64_t total) = 0;

    // The file of the last report could not be opened or read; it counts 0 and the walk goes on
    // when this returns. The window shows FailureMessage(failure) in a box and returns when the box
    // is closed; the command-line tool writes it to standard error.
    virtual void OnFileFailure(const FileFailure& failure) = 0;

    // Called often while the job works between reports (entries that are not counted, blocks of a
    // large file), so that a window can keep answering the desktop. Must be cheap; the default
    // does nothing.
    virtual void OnStillCounting() {}

    // Asked after every report and every OnStillCounting: true abandons the job at once (Run
    // returns false with JobFailure::Reason::Stopped, no further report; a file being read counts
    // nothing). For a window whose user quits during a count. The default never stops.
    virtual bool StopRequested() { return false; }

protected:
    ~CountProgressReceiver() = default;
};

}  // namespace mirrel
