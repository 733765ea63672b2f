#pragma once
// The text of mirrel-count --languages: the language table, one language a line.

#include <string>

namespace mirrel::cli {

std::string LanguageListText();

}  // namespace mirrel::cli
