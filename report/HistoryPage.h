#pragma once
// The page of a history (mirrel-count --history --format html): the lines over time as a stacked
// area chart, a band per language (or per folder), with each commit and its totals on hover, and
// the table of the points below it. One self-contained file: inline SVG, no script from outside.

#include <string>
#include <vector>

#include "engine/history/HistoryPoint.h"

namespace mirrel::report {

struct HistoryPageInput {
    std::string title;                 // the counted place and the range, as the user named them
    std::string note;                  // a shallow history's note; empty when whole
    bool byDir = false;                // the bands are folders, not languages
    std::vector<HistoryPoint> points;  // oldest first
    // Why the history was not counted to its end (the page then holds the commits before it);
    // empty when it was.
    std::string failure;
};

std::string HistoryPageHtml(const HistoryPageInput& input);

}  // namespace mirrel::report
