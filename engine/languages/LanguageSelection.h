#pragma once
// The languages a count is for: every one of the table, or those named on the command line.
// Read-only while a job runs; shared by the walk (which names it admits) and the count of each
// file (which language it is).

#include <string_view>
#include <vector>

#include "Language.h"
#include "LanguageDetection.h"

namespace mirrel {

class LanguageSelection {
public:
    // Every language.
    LanguageSelection();
    // These languages only.
    explicit LanguageSelection(const std::vector<LanguageId>& languages);

    bool All() const { return m_all; }
    bool Contains(LanguageId language) const {
        return m_all || (language < m_selected.size() && m_selected[language]);
    }

    // Whether the walk counts a file of this name: its name gives a selected language, a content
    // rule may give one, or it has no extension and a "#!" line may name one. A file admitted so
    // is counted under whatever its content then shows (DetectLanguage).
    bool Admits(std::string_view fileName) const;

private:
    std::vector<bool> m_selected;
    bool m_all = true;
    bool m_anyInterpreter = true;  // a selected language has interpreters of a "#!" line
};

}  // namespace mirrel
