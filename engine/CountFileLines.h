#pragma once

#include <cstdint>
#include <string>

#include "CountProgress.h"

namespace mirrel {

// The number of lines of one file by the text-mode line rule (LineRule.h).
// A file that cannot be opened or read to its end is closed, the user is told why through
// ShowMessageBox ("%1 was not found.", ...), and the result is 0: lines already read are dropped.
// Keeps no state between calls; at most one file is open at a time.
// `pulse`, when given, hears OnStillCounting after every block read.
std::int64_t CountFileLines(const std::string& strPath, CountProgressReceiver* pulse = nullptr);

}  // namespace mirrel
