/*
 * Gives each listed entry its role. Other kinds are skipped, and directories are walked unless
 * excluded. Files are admitted by the first rule that is set: the language selection, then the
 * extension list, then the project type.
 */
#include "WalkRule.h"

#include "engine/types/NamePattern.h"
#include "engine/types/ProjectTypes.h"

namespace mirrel {

WalkRule::Role WalkRule::RoleOf(const Entry& entry) const {
    switch (entry.kind) {
        case EntryKind::Other:
            return Role::Skip;
        case EntryKind::Directory:
            return IsExcluded(entry.name) ? Role::Skip : Role::Directory;
        case EntryKind::File:
            break;
    }
    // Once a language selection is set, the extension list and the project type are not consulted.
    if (m_languages) return m_languages->Admits(entry.name) ? Role::File : Role::Skip;
    const std::string_view extension = ExtensionOf(entry.name);
    // Each extension must equal the file's extension exactly; the comparison is case-sensitive.
    if (!m_extensions.empty()) {
        for (const std::string& admitted : m_extensions) {
            if (admitted == extension) return Role::File;
        }
        return Role::Skip;
    }
    switch (AdmitExtension(m_projectType, extension)) {
        case Admission::Admitted:
            return Role::File;
        case Admission::NotAdmitted:
            return Role::Skip;
        case Admission::Undefined:
            break;
    }
    // With an undefined type, a file cannot be judged, so the walk ends the job on it.
    return Role::NoProjectType;
}

bool WalkRule::IsExcluded(std::string_view directoryName) const {
    // The first matching pattern excludes the directory; an empty list excludes none.
    for (const std::string& pattern : m_excluded) {
        if (MatchesNamePattern(pattern, directoryName)) return true;
    }
    return false;
}

}  // namespace mirrel
