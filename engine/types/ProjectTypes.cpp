/*
 * Finds a file name's extension and checks it against the admitted list of a project type. Types 1
 * to 5 index kProjectTypes.
 */
#include "ProjectTypes.h"

#include <algorithm>

namespace mirrel {

std::string_view ExtensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // "a.tar.gz" gives "gz", and "Makefile" gives the whole name.
    return dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
}

Admission AdmitExtension(int projectType, std::string_view extension) {
    if (projectType < kFirstProjectType) return Admission::Undefined;
    if (projectType > kLastProjectType) return Admission::NotAdmitted;
    // Type 1 maps to index 0.
    const auto& admitted = kProjectTypes[projectType - kFirstProjectType].extensions;
    return std::find(admitted.begin(), admitted.end(), extension) != admitted.end()
               ? Admission::Admitted
               : Admission::NotAdmitted;
}

}  // namespace mirrel
