#pragma once
// The texts the main window shows, exactly as the user sees them.

#include <string_view>

#include "mirrel/Version.h"

namespace mirrel::presenter {

// Item 0 of the project-type list, before the types' labels: no type.
inline constexpr std::string_view kProjectTypePrompt = "Project type...";
inline constexpr std::string_view kChooseDirectoryText = "Please choose a directory...";
inline constexpr std::string_view kCreditLine =
    "Mirrel " MIRREL_VERSION " - counts the lines of your sources";
inline constexpr std::string_view kChooseTypeText = "Choose Your Project Type!!!";
inline constexpr std::string_view kOneItemOnlyText = "Just can prase only one directory!";
inline constexpr std::string_view kFailedText = "Failed!";

// Shown by the program for its main window, on Linux and on Windows alike.
inline constexpr std::string_view kHelpFailedText = "Failed to launch help.";
inline constexpr std::string_view kInternalErrorText = "Internal application error.";

// What assistive technology reads for the controls whose drawn text says little or nothing: the
// path box, the "..." button, and the number after "Total:".
inline constexpr std::string_view kPathBoxName = "Directory";
inline constexpr std::string_view kBrowseButtonName = "Browse for a directory";
inline constexpr std::string_view kTotalName = "Total";

}  // namespace mirrel::presenter
