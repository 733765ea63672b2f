#pragma once
// The project types a count can be run for, and which file names each of them counts.

#include <array>
#include <span>
#include <string_view>

namespace mirrel {

// A ProjectType is 1 to 5, the index of its label in the window's project-type list, whose item 0
// is a prompt.
inline constexpr int kFirstProjectType = 1;
inline constexpr int kLastProjectType = 5;

struct ProjectTypeInfo {
    int number;
    std::string_view label;                        // as the project-type list shows it
    std::string_view name;                         // the short name mirrel-count takes
    std::span<const std::string_view> extensions;  // admitted, in the order they are compared
};

namespace detail {
inline constexpr std::string_view kCpp[] = {"cpp", "CPP", "h", "H"};
inline constexpr std::string_view kCs[] = {"cs", "CS"};
inline constexpr std::string_view kJava[] = {"java", "JAVA"};
inline constexpr std::string_view kVb[] = {"VB", "vb"};
inline constexpr std::string_view kAsm[] = {"asm", "ASM"};
}  // namespace detail

// Types 1 to 5 in list order.
inline constexpr std::array<ProjectTypeInfo, 5> kProjectTypes = {{
    {1, "C++ || C", "cpp", detail::kCpp},
    {2, "C#", "cs", detail::kCs},
    {3, "JAVA", "java", detail::kJava},
    {4, "VB", "vb", detail::kVb},
    {5, "Assembler", "asm", detail::kAsm},
}};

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
