#include "BreakdownTable.h"

#include <algorithm>
#include <cmath>

namespace mirrel::report {
namespace {

using namespace breakdown;

constexpr int kBarWidth = 20;

std::string Bar(double percent) {
    const int filled =
        std::clamp(static_cast<int>(std::lround(percent * kBarWidth / 100)), 0, kBarWidth);
    return std::string(filled, '#') + std::string(kBarWidth - filled, ' ');
}

std::string Row(const char* format, auto... values) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

std::string BreakdownTables(const BreakdownReport& report, NameFilter shown) {
    const auto& tree = report.tree;
    const std::int64_t total = tree.Lines(breakdown::kRootFolder);
    std::string text;
    const auto section = [&](const std::string& title) {
        if (!text.empty()) text += '\n';
        text += title + '\n';
    };
    if (report.choice.allTypes) {
        section(Row("%-12s %10s %12s %7s", "type", "files", "lines", "share"));
        for (const TypeTotal& type : report.types) {
            const std::string label = TypeLabel(type.type);
            text += Row("%-12s %10lld %12lld %6.1f%%\n", label.c_str(),
                        static_cast<long long>(type.files), static_cast<long long>(type.lines),
                        SharePercent(type.lines, total));
        }
        text += Row("%-12s %10lld %12lld\n", "total",
                    static_cast<long long>(tree.Files(breakdown::kRootFolder)),
                    static_cast<long long>(total));
    }
    if (report.choice.byDirectoryDepth >= 0) {
        section(Row("%12s %10s %7s  %-*s  %s", "lines", "files", "share", kBarWidth, "", "folder"));
        for (const Node folder :
             FoldersToDepth(tree, report.choice.byDirectoryDepth, report.choice.sort)) {
            const double share = SharePercent(tree.Lines(folder), total);
            const std::string name =
                std::string(2 * tree.Depth(folder), ' ') +
                (folder == breakdown::kRootFolder ? std::string(".") : tree.Path(folder) + "/");
            text += Row("%12lld %10lld %6.1f%%  ", static_cast<long long>(tree.Lines(folder)),
                        static_cast<long long>(tree.Files(folder)), share) +
                    Bar(share) + "  " + shown(name) + '\n';
        }
    }
    if (report.choice.top > 0) {
        section(Row("%12s %7s  %s", "lines", "share", "file"));
        for (const Node file : TopFiles(tree, report.choice.top, report.choice.sort)) {
            text += Row("%12lld %6.1f%%  ", static_cast<long long>(tree.Lines(file)),
                        SharePercent(tree.Lines(file), total)) +
                    shown(tree.Path(file)) + '\n';
        }
    }
    if (!report.end.complete) {
        text += "\nThe count did not complete: these are the files counted before it stopped.\n";
    }
    return text;
}

}  // namespace mirrel::report
