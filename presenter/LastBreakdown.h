#pragma once
// The breakdown of a window's last count, built from the count's events while it runs and kept
// once it has ended, complete or failed, for the breakdown window to show. It holds the files whose
// lines the window's Total shows: after a failed count that is the total of the last report, which
// leaves out the file that report named (it is reported before it is counted), so that file is
// left out here too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "report/BreakdownTree.h"

namespace mirrel::breakdown {

struct CountBreakdown {
    BreakdownTree tree;
    int projectType = 0;
    bool complete = false;
    std::string failure;  // why the count did not complete; empty when it did

    // "3 files, 120 lines, C#: Complete!" or "...: Failed: <why>".
    std::string Summary() const;
};

// The same breakdown with each file's code, comment and blank lines (read by the rules of the
// count's project type, as `mirrel-count -t TYPE --split` reads them) and its language, for the
// breakdown window, which asks for them when it opens: the window's own count stays a plain count,
// which the split would slow by half again. Every file is read once more; one that cannot be read
// now, or has changed since, keeps the lines of the count and has no split. `stop`, asked before
// each file, ends the reading early: then there is no breakdown with the split (null), nor when
// not one file could be read again.
std::shared_ptr<const CountBreakdown> WithSplit(const CountBreakdown& breakdown,
                                                const std::function<bool()>& stop = {});

class LastBreakdown {
public:
    // A count starts below `root` (the chosen folder or dropped item) for `projectType`.
    void Begin(std::string root, int projectType);
    // A file was counted; `failure` says why it could not be read, when it could not.
    void Add(std::string_view path, std::int64_t lines, bool failed, std::string_view failure = {});
    // The count ended: its breakdown becomes the last one.
    void End(bool complete, std::string failure);

    // The last ended count's breakdown; null before any count has ended.
    std::shared_ptr<const CountBreakdown> Last() const { return m_last; }

private:
    struct Counted {
        std::string path;
        std::int64_t lines = 0;
        bool failed = false;
        std::string failure;
    };
    void AddPending();

    std::optional<CountBreakdown> m_building;
    std::optional<Counted> m_pending;  // the file of the last report, until the next one
    std::shared_ptr<const CountBreakdown> m_last;
};

}  // namespace mirrel::breakdown
