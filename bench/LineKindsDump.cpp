// The kind of each line of the files named, as the split reads them: for bench/compare-peers,
// which sets them beside a peer's line by line. Per file, a line "#PATH<TAB>LANGUAGE" (or
// "#PATH<TAB>-" when no language is told from its name and first bytes), then one letter a line:
// c code, m comment, b blank.
//
// The file is fed a byte at a time and the split read after each line end. A line whose kind is
// held back (a docstring until its string ends, blank lines in a reStructuredText comment) takes
// the kind the split gives it once that is known.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageTable.h"
#include "engine/lines/LineKinds.h"

namespace {

// Brings `kinds` to the split `now` from the split `before` it was made for, and sets `before`.
// The lines counted since come last; where several come at once, all but the last were held back
// and share one kind, so the largest group goes first. Where a kind has lost lines (a NUL makes
// every line code), its last letters are turned into the kinds that gained.
void TakeLines(const mirrel::LineSplit& now, mirrel::LineSplit& before, std::string& kinds) {
    std::array<std::pair<std::int64_t, char>, 3> lines{{{now.code - before.code, 'c'},
                                                        {now.comment - before.comment, 'm'},
                                                        {now.blank - before.blank, 'b'}}};
    for (auto& [lost, letter] : lines) {
        for (auto at = kinds.size(); lost < 0 && at-- > 0;) {
            if (kinds[at] != letter) continue;
            for (auto& [gained, other] : lines) {
                if (gained <= 0) continue;
                kinds[at] = other;
                --gained;
                ++lost;
                break;
            }
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [count, letter] : lines) {
        if (count > 0) kinds.append(static_cast<std::size_t>(count), letter);
    }
    before = now;
}

}  // namespace

int main(int argc, char** argv) {
    for (int a = 1; a < argc; ++a) {
        const std::string path = argv[a];
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), {});
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const mirrel::FileLanguage language =
            mirrel::DetectLanguage(name, std::string_view(data).substr(0, mirrel::kDetectionHead));
        if (language.language == mirrel::kNoLanguage) {
            std::printf("#%s\t-\n\n", path.c_str());
            continue;
        }
        const mirrel::Language& row = mirrel::LanguageAt(language.language);
        mirrel::LineKindCounter counter(row.syntax);
        mirrel::LineSplit before;
        std::string kinds;
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (!counter.Feed(reinterpret_cast<const unsigned char*>(data.data() + i), 1)) break;
            if (data[i] == '\n') TakeLines(counter.Split(), before, kinds);
        }
        counter.Finish();
        TakeLines(counter.Split(), before, kinds);
        std::printf("#%s\t%.*s\n%s\n", path.c_str(), static_cast<int>(row.name.size()),
                    row.name.data(), kinds.c_str());
    }
    return 0;
}
