/*
 * Decides from a file's name alone, through ClueFromName, whether a count limited to some
 * languages reads the file; the constructor fills the set that Contains and Admits consult.
 */
#include "LanguageSelection.h"

#include <algorithm>

#include "LanguageTable.h"

namespace mirrel {

LanguageSelection::LanguageSelection() = default;

// Each id must be below Languages().size(), the size of m_selected. m_anyInterpreter turns on when
// any chosen row lists "#!" interpreters, because a name without an extension can only be admitted
// on that chance.
LanguageSelection::LanguageSelection(const std::vector<LanguageId>& languages)
    : m_selected(Languages().size()), m_all(false), m_anyInterpreter(false) {
    for (const LanguageId language : languages) {
        m_selected[language] = true;
        if (!LanguageAt(language).interpreters.empty()) m_anyInterpreter = true;
    }
}

bool LanguageSelection::Admits(std::string_view fileName) const {
    const NameClue clue = ClueFromName(fileName);
    switch (clue.kind) {
        case NameClue::Kind::None:
            return false;
        case NameClue::Kind::Language:
            return Contains(clue.language);
        case NameClue::Kind::ContentRule:
            return std::ranges::any_of(RuleOutcomes(clue),
                                       [this](LanguageId id) { return Contains(id); });
        case NameClue::Kind::Interpreter:
            return m_anyInterpreter;
    }
    return false;
}

}  // namespace mirrel
