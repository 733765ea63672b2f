/*
 * Decides which files a project type counts. ExtensionOf takes the text after a name's last dot,
 * and AdmitExtension checks the type's range before searching that type's fixed list of
 * extensions.
 */
#include "ProjectTypes.h"

#include <algorithm>
#include <span>

namespace mirrel {
namespace {

// Admitted extensions of types 1 to 5, in the order they are compared.
constexpr std::string_view kCpp[] = {"cpp", "CPP", "h", "H"};
constexpr std::string_view kCs[] = {"cs", "CS"};
constexpr std::string_view kJava[] = {"java", "JAVA"};
constexpr std::string_view kVb[] = {"VB", "vb"};
constexpr std::string_view kAsm[] = {"asm", "ASM"};

// Indexed by type minus kFirstProjectType: type 3 gives index 2, which is kJava.
constexpr std::span<const std::string_view> kExtensions[] = {kCpp, kCs, kJava, kVb, kAsm};

}  // namespace

std::string_view ExtensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // "a.tar.gz" gives "gz". A name with no dot is its own extension, so a file named "h" is
    // admitted for type 1.
    return dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
}

Admission AdmitExtension(int projectType, std::string_view extension) {
    // The lower bound is tested first, so type 0 yields Undefined, not NotAdmitted.
    if (projectType < kFirstProjectType) return Admission::Undefined;
    if (projectType > kLastProjectType) return Admission::NotAdmitted;
    const auto& admitted = kExtensions[projectType - kFirstProjectType];
    return std::find(admitted.begin(), admitted.end(), extension) != admitted.end()
               ? Admission::Admitted
               : Admission::NotAdmitted;
}

}  // namespace mirrel
