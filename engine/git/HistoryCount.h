#pragma once
// Counts the lines of every commit of a history, oldest first, reading only what changed: a
// tree's totals are kept by its object id and a file's count by its blob's id, so a subtree or
// a file shared between commits is read once in the whole run. Each commit's totals equal what
// a count of that revision's tree (--rev) gives.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/history/HistoryPoint.h"
#include "engine/languages/LanguageSelection.h"

namespace mirrel::git {

enum class HistoryPeriod { None, Day, Week, Month, Year };

struct HistoryRequest {
    std::string path;   // a folder (or file) in a working tree, or a bare repository
    std::string range;  // "" for the first-parent history of HEAD; "v1.0..main"; "main"
    // Which commits are kept: every Nth, or the last of each period (by commit date); the first
    // and the last commit of the range are always kept.
    std::size_t everyN = 1;
    HistoryPeriod every = HistoryPeriod::None;
    // Which files are counted: a project type's names (as -t TYPE) when set, else the languages.
    std::optional<int> projectType;
    LanguageSelection languages;
    bool split = false;  // code, comment and blank lines as well
    int byDir = 0;       // > 0: the parts are the folders at this depth, not the languages
};

class HistoryCount {
public:
    // Null with `error` set (one line) when there is no repository, the range is not valid or
    // the history is empty.
    static std::unique_ptr<HistoryCount> Open(const HistoryRequest& request, std::string& error);
    ~HistoryCount();

    // The commits that Run will report, once sampled.
    std::size_t Commits() const;
    // A line to show beside the totals when the history is not whole (a shallow clone: how far
    // back it goes); empty when it is whole.
    std::string Note() const;

    // Counts each kept commit, oldest first, and hands it to `onPoint` as soon as it is counted.
    // `stop` is read between files; once set, Run returns false with `error` "stopped" and no
    // more points. False with `error` set when the history cannot be read on.
    bool Run(const std::function<void(const HistoryPoint&)>& onPoint,
             const std::atomic<bool>& stop, std::string& error);

    struct State;

private:
    explicit HistoryCount(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace mirrel::git
