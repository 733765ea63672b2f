#pragma once

#include <cstdint>
#include <string>

#include "CountProgress.h"

namespace mirrel {

// The number of lines of one file by the text-mode line rule (LineRule.h).
// A file that cannot be opened or read to its end is closed, `receiver` hears OnFileFailure with
// the cause, and the result is 0: lines already read are dropped.
// Keeps no state between calls; at most one file is open at a time. `receiver` also hears
// OnStillCounting after every block read; when it then asks to stop, reading ends and the result
// is 0, with no failure.
std::int64_t CountFileLines(const std::string& strPath, CountProgressReceiver& receiver);

}  // namespace mirrel
