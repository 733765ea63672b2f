/*
 * Sorts each counted file into one of two tallies: per language, indexed by LanguageId, or per
 * class shown apart, indexed by Apart. Every file also adds to the overall total. Add picks the
 * bucket and returns the names to report. Totals turns the tallies into a sorted report, and
 * WriteRecords streams that report. Vendoring is judged on the path below the counted root, as
 * Relative works it out.
 */
#include "LanguageTally.h"

#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageTable.h"

namespace mirrel::cli {
namespace {

using report::LanguageTotal;

// The classes of files shown apart, in the table's order.
enum Apart { kApartNotText, kApartGenerated, kApartVendored, kApartNoLanguage, kApartCount };
constexpr std::string_view kApartNames[kApartCount] = {"not text", "generated", "vendored",
                                                       "no language"};

void AddTo(LanguageTotal& total, const CountedFile& file) {
    total.files += 1;
    total.lines += file.lines;
    total.split.code += file.split.code;
    total.split.comment += file.split.comment;
    total.split.blank += file.split.blank;
}

}  // namespace

LanguageTally::LanguageTally(std::string root, std::string treeRoot)
    : m_root(std::move(root)), m_languages(Languages().size()), m_apart(kApartCount) {
    m_tree.treeRoot = std::move(treeRoot);
    while (m_root.size() > 1 && (m_root.back() == '/' || m_root.back() == '\\')) m_root.pop_back();
}

LanguageTally::Placed LanguageTally::Add(const CountedFile& file) {
    FileLanguage language = file.language;
    // A file that could not be read was never looked into: its name alone tells its language,
    // where it can. It counts 0 lines there.
    if (file.failure != nullptr && language.language == kNoLanguage) {
        const std::string_view below = Relative(file.path);
        // The name clue looks only at the last part of the path below the root.
        const NameClue clue = ClueFromName(below.substr(below.find_last_of("/\\") + 1));
        if (clue.kind == NameClue::Kind::Language) language = {clue.language, FileClass::Source};
    }
    // The first matching test wins, in this order: not text, generated, vendored, no language. A
    // generated file under a vendored folder therefore counts as generated.
    int apart = -1;
    if (language.fileClass == FileClass::NotText) {
        apart = kApartNotText;
    } else if (language.fileClass == FileClass::Generated) {
        apart = kApartGenerated;
    } else if (IsVendoredPath(Relative(file.path))) {
        apart = kApartVendored;
    } else if (language.language == kNoLanguage) {
        apart = kApartNoLanguage;
    }
    if (apart >= 0) {
        AddTo(m_apart[apart], file);
        if (m_nameApart) m_nameApart(file.path, kApartNames[apart]);
    } else {
        AddTo(m_languages[language.language], file);
    }
    // Every file adds to the total, apart or not, so the total's files equal those of the
    // languages plus the classes apart.
    AddTo(m_total, file);
    // A file shown apart still reports its language name when one is known, but its class is then
    // the class it is apart in.
    return {language.language == kNoLanguage ? "" : LanguageAt(language.language).name,
            apart >= 0 ? kApartNames[apart] : FileClassName(FileClass::Source)};
}

report::LanguageTotals LanguageTally::Totals() const {
    report::LanguageTotals totals;
    for (std::size_t i = 0; i < m_languages.size(); ++i) {
        // Languages with no files are left out and the rest are sorted largest first; the classes
        // apart keep their enum order.
        if (m_languages[i].files == 0) continue;
        LanguageTotal total = m_languages[i];
        total.name = LanguageAt(static_cast<LanguageId>(i)).name;
        totals.languages.push_back(std::move(total));
    }
    report::SortLargestFirst(totals.languages);
    for (int i = 0; i < kApartCount; ++i) {
        if (m_apart[i].files == 0) continue;
        LanguageTotal total = m_apart[i];
        total.name = kApartNames[i];
        totals.apart.push_back(std::move(total));
    }
    totals.total = m_total;
    totals.total.name = "total";
    return totals;
}

void LanguageTally::WriteRecords(report::RecordStream& records,
                                 const report::LanguageTotals& totals) {
    records.BeginArray("languages");
    for (const LanguageTotal& total : totals.languages) {
        records.Write(report::Record{.kind = report::RecordKind::Language,
                                     .lines = total.lines,
                                     .split = total.split,
                                     .files = total.files,
                                     .language = total.name,
                                     .fileClass = FileClassName(FileClass::Source)});
    }
    for (const LanguageTotal& total : totals.apart) {
        records.Write(report::Record{.kind = report::RecordKind::Language,
                                     .lines = total.lines,
                                     .split = total.split,
                                     .files = total.files,
                                     .fileClass = total.name});
    }
}

// The path below the root, for the vendored rule.
std::string_view LanguageTally::Relative(std::string_view path) const {
    // A revision's files are placed by GitOptions::InTree. Otherwise the root plus one separator
    // is dropped, so root "src" and path "src/lib/a.c" give "lib/a.c".
    if (!m_tree.treeRoot.empty()) return m_tree.InTree(path);
    if (path.size() > m_root.size() && path.starts_with(m_root) &&
        (path[m_root.size()] == '/' || path[m_root.size()] == '\\'))
        return path.substr(m_root.size() + 1);
    // A path not below the root falls back to its last part. With no separator, npos + 1 wraps to
    // 0 and the whole path is kept.
    return path.substr(std::min(path.size(), path.find_last_of("/\\") + 1));
}

}  // namespace mirrel::cli
