#include "BreakdownExport.h"

#include "JsonText.h"
#include "RecordEncoder.h"
#include "platform/Paths.h"

namespace mirrel::breakdown {
namespace {

using report::Column;
using report::Record;
using report::RecordKind;

const report::Layout kExportLayout{Column::Kind, Column::Path, Column::Lines, Column::Files,
                                   Column::Message};

// The record of a folder or file; `path` lives as long as the record is used.
Record NodeRecord(const BreakdownTree& tree, Node node, const std::string& path) {
    return Record{.kind = IsFile(node) ? RecordKind::File : RecordKind::Folder,
                  .lines = tree.Lines(node),
                  .path = path,
                  .message = tree.Failed(node) && tree.Failure(node).empty()
                                 ? std::string_view("could not be read")
                                 : tree.Failure(node),
                  .files = tree.Files(node)};
}

// With the system's separators, as the root is written.
std::string ShownPath(const BreakdownTree& tree, Node node) {
    return node == kRootFolder ? std::string(".") : platform::WithSystemSeparators(tree.Path(node));
}

}  // namespace

std::string ExportCsv(const BreakdownTree& tree, TreeOrder order, bool complete,
                      std::string_view failure) {
    std::string out = report::DelimitedHeader(report::kCsv, kExportLayout);
    VisitInOrder(tree, order, [&](Node node) {
        const std::string path = ShownPath(tree, node);
        out += report::DelimitedRecord(report::kCsv, kExportLayout, NodeRecord(tree, node, path));
    });
    const Record end{.kind = complete ? RecordKind::Complete : RecordKind::Failed,
                     .lines = tree.Lines(kRootFolder),
                     .message = complete ? std::string_view() : failure,
                     .files = tree.Files(kRootFolder)};
    return out + report::DelimitedRecord(report::kCsv, kExportLayout, end);
}

std::string ExportJson(const BreakdownTree& tree, TreeOrder order, bool complete,
                       std::string_view failure) {
    std::string out = "{";
    report::AppendJsonName(out, "root", tree.Root());
    out += ",\"lines\":" + std::to_string(tree.Lines(kRootFolder)) +
           ",\"files\":" + std::to_string(tree.Files(kRootFolder)) + ",\"entries\":[";
    bool first = true;
    VisitInOrder(tree, order, [&](Node node) {
        out += first ? "\n" : ",\n";
        first = false;
        const std::string path = ShownPath(tree, node);
        report::AppendJsonRecord(out, kExportLayout, NodeRecord(tree, node, path));
    });
    out += "\n]";
    report::AppendJsonEnd(out, complete, {}, failure);
    return out + "}\n";
}

}  // namespace mirrel::breakdown
