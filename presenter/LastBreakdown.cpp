/*
 * Builds the breakdown of a count from its events and publishes it when the count ends. Begin
 * starts a tree, each Add commits the previous report's file and holds the new one back, and End
 * commits the held file only after a complete count. The result is shared as a const breakdown.
 * Summary formats it as one line. WithSplit rereads each file for its split and language, keeping
 * the original counts.
 */
#include "LastBreakdown.h"

#include "engine/languages/LanguageSelection.h"
#include "engine/lines/CountFileLines.h"
#include "engine/types/ProjectTypes.h"
#include "report/BreakdownFigures.h"

namespace mirrel::breakdown {

std::string CountBreakdown::Summary() const {
    const std::int64_t files = tree.Files(kRootFolder);
    std::string text = std::to_string(files) + (files == 1 ? " file, " : " files, ") +
                       std::to_string(tree.Lines(kRootFolder)) + " lines";
    // The label of every type whose number matches is appended; none when no type matches.
    for (const ProjectTypeInfo& type : kProjectTypes) {
        if (type.number == projectType) text.append(", ").append(type.label);
    }
    return text + (complete ? ": Complete!" : ": Failed: " + failure);
}

std::shared_ptr<const CountBreakdown> WithSplit(const CountBreakdown& breakdown,
                                                const std::function<bool()>& stop) {
    const BreakdownTree& tree = breakdown.tree;
    auto split = std::make_shared<CountBreakdown>();
    split->tree = BreakdownTree(tree.Root(), true);
    split->projectType = breakdown.projectType;
    split->complete = breakdown.complete;
    split->failure = breakdown.failure;
    // A counted path that is a file stands for itself in the root folder.
    const bool rootIsFile = tree.FolderCount() == 1 && tree.FileCount() == 1 &&
                            tree.Root().ends_with(tree.Name(kFileBit));
    const CountOptions kinds{.split = true, .projectType = breakdown.projectType};
    const LanguageSelection everyLanguage;
    const CountOptions language{.languages = &everyLanguage};
    std::vector<std::uint16_t> languages;
    languages.reserve(tree.FileCount());
    std::size_t readAgain = 0;
    // Files are numbered from zero with kFileBit set; the stop is asked before each file, and a
    // stop gives null.
    for (Node i = 0; i < tree.FileCount(); ++i) {
        if (stop && stop()) return nullptr;
        const Node file = i | kFileBit;
        const std::string path = FullPath(tree, file);
        const std::string& read = rootIsFile ? tree.Root() : path;
        LineSplit lines;
        std::uint16_t found = kNoLanguage;
        if (!tree.Failed(file)) {
            const SilentCount count = CountFileLines(read, kinds);
            // The same lines as the window counted: the file has not changed since.
            if (!count.failure && count.lines == tree.Lines(file)) {
                ++readAgain;
                lines = count.split;
                found = CountFileLines(read, language).language.language;
            }
        }
        // Every file is added with its original lines and failure, so totals match the window's
        // count.
        split->tree.Add(path, tree.Lines(file), tree.Failed(file), tree.Type(file),
                        tree.Failure(file), lines);
        languages.push_back(found);
    }
    // Null only when there were files and none could be read again; an empty tree still gives a
    // breakdown.
    if (readAgain == 0 && tree.FileCount() > 0) return nullptr;  // nothing is there any more
    split->tree.Finish();
    // Languages are set after Finish, by the index each file was added with.
    for (Node i = 0; i < languages.size(); ++i) {
        if (languages[i] != kNoLanguage) split->tree.SetLanguage(i | kFileBit, languages[i]);
    }
    return split;
}

void LastBreakdown::Begin(std::string root, int projectType) {
    // A file still pending from an earlier count is dropped. The last ended breakdown stays in
    // m_last until End replaces it.
    m_pending.reset();
    m_building.emplace();
    m_building->tree = BreakdownTree(std::move(root));
    m_building->projectType = projectType;
}

void LastBreakdown::Add(std::string_view path, std::int64_t lines, bool failed,
                        std::string_view failure) {
    // Add outside Begin and End is ignored.
    if (!m_building) return;
    // The previous report's file is committed now. This one waits until the next Add, or a
    // complete End.
    AddPending();
    m_pending = Counted{std::string(path), lines, failed, std::string(failure)};
}

void LastBreakdown::AddPending() {
    if (!m_pending) return;
    m_building->tree.Add(m_pending->path, m_pending->lines, m_pending->failed,
                         m_building->projectType, m_pending->failure);
    m_pending.reset();
}

void LastBreakdown::End(bool complete, std::string failure) {
    if (!m_building) return;
    // A complete count's last report is "Complete!" with every file's lines.
    if (complete) AddPending();
    // After a failed count the held file is dropped, matching the window's Total.
    m_pending.reset();
    m_building->complete = complete;
    m_building->failure = std::move(failure);
    m_building->tree.Finish();
    // Shared as const, so a breakdown window can keep it while the next count builds.
    m_last = std::make_shared<const CountBreakdown>(std::move(*m_building));
    m_building.reset();
}

}  // namespace mirrel::breakdown
