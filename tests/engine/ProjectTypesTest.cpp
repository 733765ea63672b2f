#include "engine/ProjectTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirrel {
namespace {

TEST(ExtensionOf, TakesTheTextAfterTheLastDotOrTheWholeName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"main.cpp", "cpp"}, {"x.cpp.bak", "bak"}, {"lib.tar.h", "h"}, {".h", "h"},
        {"name.", ""},       {"Makefile", "Makefile"}, {"h", "h"},     {"", ""},
        {"..", ""},          {".hidden.cs", "cs"},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(ExtensionOf(name), extension) << name;
    }
}

// Each row: a file name and, for types 1 to 5, whether it is counted.
struct AdmissionRow {
    const char* name;
    bool admittedBy[5];
};

TEST(AdmitExtension, AdmitsEachTypesOwnExtensionsInExactCase) {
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
        for (int type = 1; type <= 5; ++type) {
            const Admission expected =
                row.admittedBy[type - 1] ? Admission::Admitted : Admission::NotAdmitted;
            EXPECT_EQ(AdmitExtension(type, ExtensionOf(row.name)), expected)
                << row.name << " for type " << type;
        }
    }
}

TEST(AdmitExtension, TypesAboveFiveAdmitNothingAndBelowOneGiveNoAnswer) {
    for (const int type : {6, 7, 1000}) {
        EXPECT_EQ(AdmitExtension(type, "cpp"), Admission::NotAdmitted) << type;
    }
    for (const int type : {0, -1, -1000}) {
        EXPECT_EQ(AdmitExtension(type, "cpp"), Admission::Undefined) << type;
        EXPECT_EQ(AdmitExtension(type, "txt"), Admission::Undefined) << type;
    }
}

TEST(ProjectTypeLabels, ArePromptThenTypesInListOrder) {
    const std::vector<std::string> labels(kProjectTypeLabels.begin(), kProjectTypeLabels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Project type...", "C++ || C", "C#", "JAVA", "VB",
                                                "Assembler"}));
}

}  // namespace
}  // namespace mirrel
