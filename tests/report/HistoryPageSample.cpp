// Writes the page of one of the sample histories to standard output, for check-history-page.py:
// history_page_sample growing|hostile|empty|one

#include <cstdio>
#include <cstring>
#include <string>

#include "report/HistoryPage.h"
#include "tests/report/HistorySamples.h"

int main(int argc, char** argv) {
    using namespace mirrel::report;
    // Any other number of arguments gives a name that matches no sample.
    const char* name = argc == 2 ? argv[1] : "";
    const HistoryPageInput input = std::strcmp(name, "growing") == 0   ? samples::Growing()
                                   : std::strcmp(name, "hostile") == 0 ? samples::Hostile()
                                   : std::strcmp(name, "empty") == 0   ? samples::Empty()
                                   : std::strcmp(name, "one") == 0     ? samples::One()
                                                                       : HistoryPageInput{};
    // Every sample has a title, so an empty title means the name matched none.
    if (input.title.empty()) {
        std::fprintf(stderr, "usage: history_page_sample growing|hostile|empty|one\n");
        return 2;
    }
    const std::string page = HistoryPageHtml(input);
    // Exits 0 only when the whole page reached standard output, and 1 on a short write.
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
