#pragma once
// The project types a count can be run for, and which file names each of them counts.

#include <array>
#include <string_view>

namespace mirrel {

// A ProjectType is 1 to 5, the index of its label in the project-type list; index 0 is a prompt.
inline constexpr int kFirstProjectType = 1;
inline constexpr int kLastProjectType = 5;

// The list's labels in index order: the prompt "Project type..." first, then types 1 to 5.
inline constexpr std::array<std::string_view, 6> kProjectTypeLabels = {
    "Project type...", "C++ || C", "C#", "JAVA", "VB", "Assembler"};

// The extension of a file name: the text after its last "." (empty when the name ends in "."),
// or the whole name when it has no ".".
std::string_view ExtensionOf(std::string_view fileName);

enum class Admission {
    Admitted,
    NotAdmitted,
    Undefined,  // the type is below 1: no answer, and the walk fails at the first file
};

// Whether a file with this extension is counted for this type. Case-sensitive and exact: each type
// admits its extensions in all lower case and all upper case only. Types above 5 admit nothing.
Admission AdmitExtension(int projectType, std::string_view extension);

}  // namespace mirrel
