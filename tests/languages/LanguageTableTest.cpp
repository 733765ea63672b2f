// The table's rows against the detection that reads them: every name, extension and interpreter
// a row lists leads to that row, so that a row added with a clash fails here, not in a count.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageTable.h"
#include "engine/types/ProjectTypes.h"

namespace mirrel {
namespace {

// These tests check the language table against the detection that reads it. Names must be unique
// ignoring case, and short names must be unique, free of spaces, commas and capitals, and
// different from the project types. Each row's short name, extensions, file names and interpreters
// must be detected back to that row. Extensions handled by a content rule must only yield real
// rows, and a misspelt name must get close suggestions.
TEST(LanguageTable, NamesAndShortNamesAreUniqueAndApartFromTheProjectTypes) {
    std::set<std::string> names;
    std::set<std::string_view> shortNames;
    for (const Language& language : Languages()) {
        // Names are lowercased before insertion, so "Python" and "python" would count as a clash.
        std::string folded(language.name);
        std::ranges::transform(folded, folded.begin(),
                               [](unsigned char c) { return std::tolower(c); });
        // insert().second is false on a repeat, so a duplicate fails with the offending name.
        EXPECT_TRUE(names.insert(folded).second) << language.name;
        EXPECT_TRUE(shortNames.insert(language.shortName).second) << language.shortName;
        EXPECT_EQ(language.shortName.find_first_of(" ,ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                  std::string_view::npos)
            << language.shortName;
        // -t cpp, cs, java, vb and asm stay the window's types.
        for (const ProjectTypeInfo& type : kProjectTypes)
            EXPECT_NE(language.shortName, type.name) << language.name;
    }
}

TEST(LanguageTable, EveryListedNameLeadsToItsRow) {
    const auto languages = Languages();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const Language& language = languages[i];
        // The test takes a row's position in Languages() as its LanguageId, so detection must
        // return that index.
        const auto id = static_cast<LanguageId>(i);
        EXPECT_EQ(FindLanguage(language.shortName), id);
        ForEachListed(language.extensions, [&](std::string_view extension) {
            const NameClue clue = ClueFromName("file." + std::string(extension));
            if (clue.kind == NameClue::Kind::ContentRule) {
                // A shared extension: its rule must be able to give this language.
                EXPECT_TRUE(std::ranges::find(RuleOutcomes(clue), id) != RuleOutcomes(clue).end())
                    << language.name << " ." << extension;
            } else {
                EXPECT_EQ(clue.kind, NameClue::Kind::Language) << "." << extension;
                EXPECT_EQ(clue.language, id)
                    << "." << extension << " is " << language.name << "'s and "
                    << (clue.language == kNoLanguage ? "none" : LanguageAt(clue.language).name)
                    << "'s without a content rule";
            }
        });
        ForEachListed(language.fileNames, [&](std::string_view name) {
            std::string file(name);
            // A '*' in a listed file name becomes 'x' to give a concrete name, and the empty
            // content leaves only the name to decide.
            std::ranges::replace(file, '*', 'x');
            EXPECT_EQ(DetectLanguage(file, "").language, id) << file;
        });
        ForEachListed(language.interpreters, [&](std::string_view program) {
            // The file is called "script", with no extension, so only the /usr/bin/<program> first
            // line can pick the language.
            const std::string head = "#!/usr/bin/" + std::string(program) + "\n";
            EXPECT_EQ(DetectLanguage("script", head).language, id) << program;
        });
    }
}

TEST(LanguageTable, EveryContentRuleOutcomeIsARow) {
    // Each of these extensions is expected to go to a content rule, and the ASSERT stops at the
    // first one that does not.
    for (const std::string_view extension : {"h", "m", "pl", "v", "ts", "inc", "s"}) {
        const NameClue clue = ClueFromName("file." + std::string(extension));
        ASSERT_EQ(clue.kind, NameClue::Kind::ContentRule) << extension;
        for (const LanguageId id : RuleOutcomes(clue)) EXPECT_NE(id, kNoLanguage) << extension;
    }
}

TEST(LanguageTable, CloseNamesForAnUnknownName) {
    struct Case {
        std::string_view given;
        std::string_view first;  // expected first suggestion; empty: none
    };
    // "Rsut" must still suggest "rust" despite the capital and the swapped letters, and
    // "typescrip" must suggest the short name "ts".
    for (const Case& c : {Case{"pyton", "python"}, Case{"Rsut", "rust"}, Case{"typescrip", "ts"},
                          Case{"pyth", "python"}, Case{"zzzzzzzz", ""}}) {
        const auto names = CloseLanguageNames(c.given);
        if (c.first.empty()) {
            EXPECT_TRUE(names.empty()) << c.given;
        } else {
            EXPECT_TRUE(std::ranges::find(names, c.first) != names.end()) << c.given;
        }
    }
}

}  // namespace
}  // namespace mirrel
