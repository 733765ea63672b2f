#pragma once
// Where the breakdown window's History view gets its histories: git's, when this build counts git
// (GitHistorySource.cpp) and the counted place lies in a repository; none otherwise
// (NoHistorySource.cpp), and the window has no History view.

#include <functional>
#include <memory>
#include <string>

#include "presenter/HistorySource.h"

namespace mirrel::presenter {

// A history of the counted place, its bands by top folder or by language.
using HistorySourceMaker = std::function<std::unique_ptr<HistorySource>(bool byLanguage)>;

// The histories of `root` (a folder or file that was counted for `projectType`): by folder, the
// files of that project type, so that the last commit's totals are the window's count of a clean
// working tree; by language, every language, as mirrel-count --history counts. Empty when there
// is no repository there, or no git in this build. Finds the repository only: nothing of the
// history is read before a source is opened.
HistorySourceMaker HistorySourcesFor(const std::string& root, int projectType);

}  // namespace mirrel::presenter
