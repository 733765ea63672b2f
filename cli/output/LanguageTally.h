#pragma once
// The totals of a count by language as its files arrive: each file goes to its language or, when
// it is not text, generated, vendored or of no language, to that class shown apart. Shared by the
// table and records of a plain count by language and by the breakdown's forms.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/GitOptions.h"
#include "engine/progress/CountProgress.h"
#include "report/LanguageTotals.h"
#include "report/RecordStream.h"

namespace mirrel::cli {

class LanguageTally {
public:
    // Folders above the counted place do not make a file vendored: `root` is the counted path as
    // given, `treeRoot` the name a revision's files stand below (GitOptions), empty for a folder.
    LanguageTally(std::string root, std::string treeRoot);

    struct Placed {
        std::string_view language;   // the language's name; "" when none is known
        std::string_view fileClass;  // "source", or the class it is shown apart in
    };
    Placed Add(const CountedFile& file);

    // Told of each file shown apart, with why (--show-skipped).
    void NameFilesApart(std::function<void(const std::string& path, std::string_view why)> name) {
        m_nameApart = std::move(name);
    }

    // The languages largest first, the classes shown apart, the total.
    report::LanguageTotals Totals() const;

    // The json array "languages" (a record per language, then per class shown apart).
    static void WriteRecords(report::RecordStream& records, const report::LanguageTotals& totals);

private:
    std::string_view Relative(std::string_view path) const;

    std::string m_root;
    GitOptions m_tree;                               // only its treeRoot
    std::vector<report::LanguageTotal> m_languages;  // by LanguageId
    std::vector<report::LanguageTotal> m_apart;      // by class shown apart
    report::LanguageTotal m_total;
    std::function<void(const std::string& path, std::string_view why)> m_nameApart;
};

}  // namespace mirrel::cli
