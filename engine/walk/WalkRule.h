#pragma once
// Which listed entries the walk follows: subdirectories whose names are not excluded, and files
// that the project type (or an explicit list of extensions) admits. One rule for the walk's thread
// and for the workers that list directories ahead of it; read-only while a job runs.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EntrySource.h"
#include "engine/languages/LanguageSelection.h"

namespace mirrel {

class WalkRule {
public:
    enum class Role {
        Skip,           // not walked, not counted: FIFOs and the like, excluded or other files
        Directory,      // listed in turn
        File,           // counted
        NoProjectType,  // a file met while the type is below 1: the job fails there
    };

    void SetProjectType(int projectType) { m_projectType = projectType; }
    int ProjectType() const { return m_projectType; }
    void SetExtensions(std::vector<std::string> extensions) {
        m_extensions = std::move(extensions);
    }
    // Set: the files these languages may be written in are counted instead (LanguageSelection.h).
    void SetLanguages(std::shared_ptr<const LanguageSelection> languages) {
        m_languages = std::move(languages);
    }
    void SetExcludedDirectories(std::vector<std::string> patterns) {
        m_excluded = std::move(patterns);
    }

    Role RoleOf(const Entry& entry) const;

private:
    bool IsExcluded(std::string_view directoryName) const;

    int m_projectType = 0;
    std::vector<std::string> m_extensions;  // when not empty, admitted instead of the type's
    std::vector<std::string> m_excluded;    // name patterns of directories not walked
    std::shared_ptr<const LanguageSelection> m_languages;
};

}  // namespace mirrel
