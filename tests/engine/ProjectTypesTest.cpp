/*
 * Checks the project-type helpers against tables. ExtensionOf cuts a file name down to its
 * extension. AdmitExtension takes a type number and that extension and answers Admitted,
 * NotAdmitted or Undefined. kProjectTypes lists the types in number order. The admission table
 * runs every name through ExtensionOf first, so the two helpers are tested chained, as a caller
 * would use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/types/ProjectTypes.h"

namespace mirrel {
namespace {

TEST(ExtensionOf, TakesTheTextAfterTheLastDotOrTheWholeName) {
    // A name with no dot is its own extension, so "h" and "Makefile" come back whole. A dot at the
    // very end, or "..", leaves an empty extension, and a leading dot still splits, so ".h" gives
    // "h".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"main.cpp", "cpp"}, {"x.cpp.bak", "bak"},     {"lib.tar.h", "h"}, {".h", "h"},
        {"name.", ""},       {"Makefile", "Makefile"}, {"h", "h"},         {"", ""},
        {"..", ""},          {".hidden.cs", "cs"},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(ExtensionOf(name), extension) << name;
    }
}

// Each row: a file name and, for types 1 to 5, whether it is counted.
struct AdmissionRow {
    const char* name;
    // Indexed by type minus one: admittedBy[0] is type 1 and admittedBy[4] is type 5.
    bool admittedBy[5];
};

TEST(AdmitExtension, AdmitsEachTypesOwnExtensionsInExactCase) {
    // Only all-lower or all-upper case admits: "cpp" and "CPP" count for type 1, "Cpp" for none. A
    // bare "cs" is admitted because ExtensionOf returns the whole name when there is no dot.
    const AdmissionRow rows[] = {
        {"main.cpp", {true, false, false, false, false}},
        {"MAIN.CPP", {true, false, false, false, false}},
        {"util.h", {true, false, false, false, false}},
        {"UTIL.H", {true, false, false, false, false}},
        {"main.Cpp", {false, false, false, false, false}},
        {"main.c", {false, false, false, false, false}},
        {"main.C", {false, false, false, false, false}},
        {"util.hpp", {false, false, false, false, false}},
        {"main.cc", {false, false, false, false, false}},
        {"main.cxx", {false, false, false, false, false}},
        {"main.cs", {false, true, false, false, false}},
        {"MAIN.CS", {false, true, false, false, false}},
        {"App.java", {false, false, true, false, false}},
        {"App.JAVA", {false, false, true, false, false}},
        {"App.Java", {false, false, false, false, false}},
        {"Form.VB", {false, false, false, true, false}},
        {"Form.vb", {false, false, false, true, false}},
        {"Form.Vb", {false, false, false, false, false}},
        {"boot.asm", {false, false, false, false, true}},
        {"BOOT.ASM", {false, false, false, false, true}},
        {"boot.Asm", {false, false, false, false, false}},
        {"x.cpp.bak", {false, false, false, false, false}},
        {"lib.tar.h", {true, false, false, false, false}},
        {".h", {true, false, false, false, false}},
        {"name.", {false, false, false, false, false}},
        {"h", {true, false, false, false, false}},
        {"H", {true, false, false, false, false}},
        {"cpp", {true, false, false, false, false}},
        {"CPP", {true, false, false, false, false}},
        {"cs", {false, true, false, false, false}},
        {"CS", {false, true, false, false, false}},
        {"asm", {false, false, false, false, true}},
        {"ASM", {false, false, false, false, true}},
        {"Makefile", {false, false, false, false, false}},
    };
    for (const AdmissionRow& row : rows) {
        // Every row is checked against all five types, so a name admitted by one type must be
        // refused by the other four.
        for (int type = 1; type <= 5; ++type) {
            const Admission expected =
                row.admittedBy[type - 1] ? Admission::Admitted : Admission::NotAdmitted;
            EXPECT_EQ(AdmitExtension(type, ExtensionOf(row.name)), expected)
                << row.name << " for type " << type;
        }
    }
}

TEST(AdmitExtension, TypesAboveFiveAdmitNothingAndBelowOneGiveNoAnswer) {
    // Numbers above the table get a plain no, not an error.
    for (const int type : {6, 7, 1000}) {
        EXPECT_EQ(AdmitExtension(type, "cpp"), Admission::NotAdmitted) << type;
    }
    for (const int type : {0, -1, -1000}) {
        // At zero and below the answer is Undefined whatever the extension, even one that no type
        // admits.
        EXPECT_EQ(AdmitExtension(type, "cpp"), Admission::Undefined) << type;
        EXPECT_EQ(AdmitExtension(type, "txt"), Admission::Undefined) << type;
    }
}

TEST(ProjectTypeTable, NumbersLabelsAndNamesInListOrder) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < kProjectTypes.size(); ++i) {
        const ProjectTypeInfo& type = kProjectTypes[i];
        // Numbers run on from kFirstProjectType without gaps: entry i has number i +
        // kFirstProjectType.
        EXPECT_EQ(type.number, static_cast<int>(i) + kFirstProjectType);
        rows.push_back(std::string(type.label) + "/" + std::string(type.name));
    }
    // Label and name are joined by "/", so in "C++ || C/cpp" the label is "C++ || C" and the name
    // is "cpp".
    EXPECT_EQ(rows, (std::vector<std::string>{"C++ || C/cpp", "C#/cs", "JAVA/java", "VB/vb",
                                              "Assembler/asm"}));
}

}  // namespace
}  // namespace mirrel
