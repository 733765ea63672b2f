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
    m_building.emplace();
    m_building->tree = BreakdownTree(std::move(root));
    m_building->projectType = projectType;
}

void LastBreakdown::Add(std::string_view path, std::int64_t lines, bool failed) {
    if (m_building) m_building->tree.Add(path, lines, failed, m_building->projectType);
}

void LastBreakdown::End(bool complete, std::string failure) {
    if (!m_building) return;
    m_building->complete = complete;
    m_building->failure = std::move(failure);
    m_building->tree.Finish();
    m_last = std::make_shared<const CountBreakdown>(std::move(*m_building));
    m_building.reset();
}

}  // namespace mirrel::breakdown
