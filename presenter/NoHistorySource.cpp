// A build without git: no place has a history to show.
#include "presenter/HistorySources.h"

namespace mirrel::presenter {

HistorySourceMaker HistorySourcesFor(const std::string&, int) { return {}; }

}  // namespace mirrel::presenter
