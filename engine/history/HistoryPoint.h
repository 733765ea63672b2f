#pragma once
// One commit of a repository's history and the totals of its tree: what --history writes as a
// record, what the history page and the breakdown window's History view draw as a point.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lines/LineSplit.h"

namespace mirrel {

// The totals of one language, or of one top folder with --by-dir, in a commit's tree.
struct HistoryPart {
    std::string name;  // "C++", or a folder's path below the counted place ("src/net")
    std::int64_t files = 0;
    std::int64_t lines = 0;
    LineSplit split;  // zero unless the count was asked for the split
};

struct HistoryPoint {
    std::string commit;  // the full hexadecimal id
    std::string summary;  // the first line of the commit's message, as text
    // Seconds since 1970 (UTC), and the offset of the zone they were written in, in minutes east.
    std::int64_t authorTime = 0;
    int authorOffset = 0;
    std::int64_t commitTime = 0;
    int commitOffset = 0;

    std::int64_t files = 0;
    std::int64_t lines = 0;
    LineSplit split;
    // By language (the count's default) or by top folder (--by-dir), largest first; every name
    // at most once.
    std::vector<HistoryPart> parts;

    // Why this commit's totals are not complete (a missing object, an unreadable tree); empty
    // when they are. A point with a failure is drawn and written with what could be read.
    std::string failure;
};

}  // namespace mirrel
