/*
 * Turns a count's per-language totals into an aligned text table. SortLargestFirst orders a list
 * in place, and LanguageTableText writes the rows in the order it is given them: the languages,
 * then the classes shown apart, then the total.
 */
#include "LanguageTotals.h"

#include <algorithm>
#include <tuple>

#include "GroupedNumber.h"
#include "TextTable.h"

namespace mirrel::report {

void SortLargestFirst(std::vector<LanguageTotal>& totals) {
    std::ranges::sort(totals, [](const LanguageTotal& a, const LanguageTotal& b) {
        // Putting b's key on the left makes lines and files descending, and a.name on the left
        // keeps names ascending: C and Go with 100 lines and 5 files each put C first.
        return std::tie(b.lines, b.files, a.name) < std::tie(a.lines, a.files, b.name);
    });
}

std::string LanguageTableText(const LanguageTotals& totals, bool grouped) {
    using Align = TableColumn::Align;
    const auto number = [grouped](std::int64_t n) {
        return grouped ? GroupedNumber(n) : std::to_string(n);
    };
    TextTable table({{Align::Left, 12},
                     {Align::Right, 7, 2},
                     {Align::Right, 9, 2},
                     {Align::Right, 9, 2},
                     {Align::Right, 9, 2},
                     {Align::Right, 9, 2}});
    table.Add({"language", "files", "lines", "code", "comment", "blank"});
    const auto row = [&](const std::string& name, const LanguageTotal& total) {
        table.Add({name, number(total.files), number(total.lines), number(total.split.code),
                   number(total.split.comment), number(total.split.blank)});
    };
    for (const LanguageTotal& language : totals.languages) row(language.name, language);
    for (const LanguageTotal& apart : totals.apart) row("(" + apart.name + ")", apart);
    row(totals.total.name, totals.total);
    return table.Text();
}

}  // namespace mirrel::report
