#include "LastBreakdown.h"

#include "engine/types/ProjectTypes.h"

namespace mirrel::breakdown {

std::string CountBreakdown::Summary() const {
    const std::int64_t files = tree.Files(kRootFolder);
    std::string text = std::to_string(files) + (files == 1 ? " file, " : " files, ") +
                       std::to_string(tree.Lines(kRootFolder)) + " lines";
    for (const ProjectTypeInfo& type : kProjectTypes) {
        if (type.number == projectType) text.append(", ").append(type.label);
    }
    return text + (complete ? ": Complete!" : ": Failed: " + failure);
}

void LastBreakdown::Begin(std::string root, int projectType) {
    m_pending.reset();
    m_building.emplace();
    m_building->tree = BreakdownTree(std::move(root));
    m_building->projectType = projectType;
}

void LastBreakdown::Add(std::string_view path, std::int64_t lines, bool failed,
                        std::string_view failure) {
    if (!m_building) return;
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
    m_pending.reset();
    m_building->complete = complete;
    m_building->failure = std::move(failure);
    m_building->tree.Finish();
    m_last = std::make_shared<const CountBreakdown>(std::move(*m_building));
    m_building.reset();
}

}  // namespace mirrel::breakdown
