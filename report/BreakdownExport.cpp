/*
 * Turns a finished breakdown tree into CSV or JSON text. Both forms walk the tree with
 * VisitInOrder, build one Record per node through NodeRecord with the column layout from
 * ExportLayout, and hand it to the shared record encoders. They differ only in how they open and
 * close. The column set grows with the tree: split columns when it has a split, a language column
 * when it has languages.
 */
#include "BreakdownExport.h"

#include "JsonText.h"
#include "RecordEncoder.h"
#include "engine/languages/LanguageTable.h"
#include "platform/Paths.h"

namespace mirrel::breakdown {
namespace {

using report::Column;
using report::Record;
using report::RecordKind;

const report::Layout kExportLayout{Column::Kind, Column::Path, Column::Lines, Column::Files,
                                   Column::Message};

// A tree read with the split and the files' languages has them after the other columns.
report::Layout ExportLayout(const BreakdownTree& tree) {
    // The five base columns come first in every export; split and language columns only ever
    // follow them, in that order.
    report::Layout layout = kExportLayout;
    if (tree.HasSplit())
        layout.insert(layout.end(), {Column::Code, Column::Comment, Column::Blank});
    if (tree.HasLanguages()) layout.push_back(Column::Language);
    return layout;
}

std::string_view LanguageName(const BreakdownTree& tree, Node node) {
    // A node whose language is kNoLanguage gets an empty name without a table lookup, which leaves
    // its language cell blank.
    const std::uint16_t language = tree.Language(node);
    return language == kNoLanguage ? std::string_view() : LanguageAt(language).name;
}

// The record of a folder or file; `path` lives as long as the record is used.
Record NodeRecord(const BreakdownTree& tree, Node node, const std::string& path) {
    // A failed node with no failure text still gets a message, so it can be told apart from a file
    // that was read; otherwise the tree's own failure text for the node is used.
    return Record{.kind = IsFile(node) ? RecordKind::File : RecordKind::Folder,
                  .lines = tree.Lines(node),
                  .path = path,
                  .message = tree.Failed(node) && tree.Failure(node).empty()
                                 ? std::string_view("could not be read")
                                 : tree.Failure(node),
                  .split = tree.Split(node),
                  .files = tree.Files(node),
                  .language = LanguageName(tree, node)};
}

// With the system's separators, as the root is written.
std::string ShownPath(const BreakdownTree& tree, Node node) {
    // The root is written as "." and every other node as its path below the root, with the
    // system's separators.
    return node == kRootFolder ? std::string(".") : platform::WithSystemSeparators(tree.Path(node));
}

}  // namespace

std::string ExportCsv(const BreakdownTree& tree, TreeOrder order, bool complete,
                      std::string_view failure) {
    const report::Layout layout = ExportLayout(tree);
    std::string out = report::DelimitedHeader(report::kCsv, layout);
    VisitInOrder(tree, order, [&](Node node) {
        const std::string path = ShownPath(tree, node);
        out += report::DelimitedRecord(report::kCsv, layout, NodeRecord(tree, node, path));
    });
    // The closing record repeats the root's totals, so even a failed count reports what it
    // reached; the failure text is carried only when the count did not complete.
    const Record end{.kind = complete ? RecordKind::Complete : RecordKind::Failed,
                     .lines = tree.Lines(kRootFolder),
                     .message = complete ? std::string_view() : failure,
                     .split = tree.Split(kRootFolder),
                     .files = tree.Files(kRootFolder)};
    return out + report::DelimitedRecord(report::kCsv, layout, end);
}

std::string ExportJson(const BreakdownTree& tree, TreeOrder order, bool complete,
                       std::string_view failure) {
    std::string out = "{";
    // The root goes through AppendJsonName rather than a plain string so it can also carry its
    // base64 form when it is not UTF-8.
    report::AppendJsonName(out, "root", tree.Root());
    out += ",\"lines\":" + std::to_string(tree.Lines(kRootFolder)) +
           ",\"files\":" + std::to_string(tree.Files(kRootFolder));
    // Root-level code, comment and blank appear only for a split tree, matching the split columns
    // ExportLayout adds to each entry.
    if (tree.HasSplit()) {
        const LineSplit split = tree.Split(kRootFolder);
        out += ",\"code\":" + std::to_string(split.code) +
               ",\"comment\":" + std::to_string(split.comment) +
               ",\"blank\":" + std::to_string(split.blank);
    }
    out += ",\"entries\":[";
    const report::Layout layout = ExportLayout(tree);
    bool first = true;
    VisitInOrder(tree, order, [&](Node node) {
        // Each entry after the first is preceded by a comma, so no entry is followed by a dangling
        // comma.
        out += first ? "\n" : ",\n";
        first = false;
        const std::string path = ShownPath(tree, node);
        report::AppendJsonRecord(out, layout, NodeRecord(tree, node, path));
    });
    out += "\n]";
    // The end part gets an empty failure path and the given failure text; the object is closed
    // after it.
    report::AppendJsonEnd(out, complete, {}, failure);
    return out + "}\n";
}

}  // namespace mirrel::breakdown
