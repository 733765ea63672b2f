/*
 * Builds the --languages text as a six-column table: a heading row, then one row per entry of
 * Languages(), in that order.
 */
#include "LanguageList.h"

#include "engine/languages/LanguageTable.h"
#include "report/TextTable.h"

namespace mirrel::cli {

std::string LanguageListText() {
    using report::TableColumn;
    using Align = TableColumn::Align;
    report::TextTable table({{Align::Left, 0},
                             {Align::Left, 0, 2},
                             {Align::Left, 0, 2},
                             {Align::Left, 0, 2},
                             {Align::Left, 0, 2},
                             {Align::Left, 0, 2}});
    table.Add({"language", "short", "syntax", "extensions", "file names", "#! programs"});
    // "-" for an empty list, so that every line has its six fields.
    const auto listed = [](std::string_view list, std::string_view prefix) {
        std::string text;
        ForEachListed(list, [&](std::string_view item) {
            if (!text.empty()) text += ' ';
            text.append(prefix).append(item);
        });
        return text.empty() ? std::string("-") : text;
    };
    // Each column's entries come straight from the language's fields; only the syntax goes through
    // FamilyName.
    for (const Language& language : Languages()) {
        table.Add({std::string(language.name), std::string(language.shortName),
                   std::string(FamilyName(language.syntax)), listed(language.extensions, "."),
                   listed(language.fileNames, ""), listed(language.interpreters, "")});
    }
    return table.Text();
}

}  // namespace mirrel::cli
