#pragma once
// A history as the breakdown window's History view counts it: opened, then counted commit by
// commit, oldest first, on the thread of a HistoryJob. The window's is git's
// (GitHistorySource.h); the tests script one.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/history/HistoryPoint.h"

namespace mirrel::presenter {

class HistorySource {
public:
    virtual ~HistorySource() = default;

    // Finds the history and its commits. False with `error` set (one line) when there is none to
    // count: no repository, no commit, a history that cannot be read.
    virtual bool Open(std::string& error) = 0;
    // Once open: the commits Run will report, and a line on a history that is not whole (a
    // shallow clone: how far back it goes), empty when it is.
    virtual std::size_t Commits() const = 0;
    virtual std::string Note() const = 0;
    // Hands each commit to `onPoint` as soon as it is counted. Reads `stop` often; once it is set
    // returns false soon, with no more points. False with `error` set when the history cannot be
    // read on.
    virtual bool Run(const std::function<void(const HistoryPoint&)>& onPoint,
                     const std::atomic<bool>& stop, std::string& error) = 0;
};

}  // namespace mirrel::presenter
