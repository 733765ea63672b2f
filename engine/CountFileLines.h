#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "CountProgress.h"
#include "FileFailure.h"

namespace mirrel {

// The number of lines of one file by the text-mode line rule (LineRule.h).
// A file that cannot be opened or read to its end is closed, `receiver` hears OnFileFailure with
// the cause, and the result is 0: lines already read are dropped.
// Keeps no state between calls; at most one file is open at a time. `receiver` also hears
// OnStillCounting after every block read; when it then asks to stop, reading ends and the result
// is 0, with no failure.
std::int64_t CountFileLines(const std::string& strPath, CountProgressReceiver& receiver);

// What counting one file away from the receiver gave: its lines, or why it has none. A count that
// was stopped part-way has 0 lines and no failure; the caller knows it stopped the count.
struct SilentCount {
    std::int64_t lines = 0;
    std::optional<FileFailure> failure;  // set when the file could not be opened or read
};

// The same count on the job's thread, pulsing `receiver` after every block as CountFileLines does,
// but leaving it to the caller to tell of a failure.
SilentCount CountFileLinesPulsing(const std::string& strPath, CountProgressReceiver& receiver);

// The same count for a worker thread: nobody is told anything, the failure comes back with the
// result. `abandon` is looked at after every block, so that a large file stops promptly.
SilentCount CountFileLinesSilently(const std::string& strPath, const std::atomic<bool>& abandon);

}  // namespace mirrel
