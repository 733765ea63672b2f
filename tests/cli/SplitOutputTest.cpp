// --split: the code, comment and blank lines of each file and of the total, after the fields each
// form has without it; each type read with its own syntax; the figures add up on real trees.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::ListingOrder;
using testing::Outcome;
using testing::RunOnTerminal;
using testing::RunTool;
using testing::TempTree;

struct Figures {
    std::int64_t lines = 0, code = 0, comment = 0, blank = 0;

    std::string Joined(char separator) const {
        return std::to_string(lines) + separator + std::to_string(code) + separator +
               std::to_string(comment) + separator + std::to_string(blank);
    }
    std::string Json() const {
        return ",\"code\":" + std::to_string(code) + ",\"comment\":" + std::to_string(comment) +
               ",\"blank\":" + std::to_string(blank);
    }
    void Add(const Figures& other) {
        lines += other.lines;
        code += other.code;
        comment += other.comment;
        blank += other.blank;
    }
};

// A tsv or csv record: the fields it has without --split, then the three figures.
std::string Record(char separator, const std::string& kind, const Figures& figures,
                   const std::string& path, const std::string& message) {
    const std::string s(1, separator);
    return kind + s + std::to_string(figures.lines) + s + path + s + message + s +
           std::to_string(figures.code) + s + std::to_string(figures.comment) + s +
           std::to_string(figures.blank) + (separator == ',' ? "\r\n" : "\n");
}

TEST(SplitOutput, EveryFormWritesTheSplitAfterItsOwnFields) {
    TempTree tree;
    // Comment markers inside a string, a block comment over lines, code beside a comment.
    tree.File("a.cpp", "// head\nint a; /* b */\n\n/* a\n b */\nchar* s = \"/*\";\n");
    tree.File("b.h", "x\n\n");
    ASSERT_EQ(symlink("missing", tree.Path("gone.cpp").c_str()), 0);
    ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);  // a directory that cannot be listed

    const std::map<std::string, Figures> figures = {
        {"a.cpp", {6, 2, 3, 1}}, {"b.h", {2, 1, 0, 1}}, {"gone.cpp", {0, 0, 0, 0}}};
    const std::string goneMessage = tree.Path("gone.cpp") + " was not found.";
    const std::string loop = tree.Path("loop");
    const std::string loopMessage =
        loop + " could not be listed: Too many levels of symbolic links";

    for (const bool complete : {true, false}) {
        std::string reports, tsv = "kind\tlines\tpath\tmessage\tcode\tcomment\tblank\n";
        std::string csv = "kind,lines,path,message,code,comment,blank\r\n";
        std::string json = "{\"files\":[";
        Figures total;
        for (const std::string& name : ListingOrder(tree.Root())) {
            if (!figures.count(name)) continue;
            const Figures& file = figures.at(name);
            const std::string path = tree.Path(name);
            const std::string error = name == "gone.cpp" ? goneMessage : "";
            reports += total.Joined('\t') + "\t" + path + "\n";  // the figures before the file
            tsv += Record('\t', "file", file, path, error);
            csv += Record(',', "file", file, path, error);
            json += std::string(json.back() == '[' ? "" : ",") + "\n{\"path\":\"" + path +
                    "\",\"lines\":" + std::to_string(file.lines) + file.Json() +
                    (error.empty() ? "" : ",\"error\":\"" + error + "\"") + "}";
            total.Add(file);
        }
        const std::string ended = complete ? "complete" : "failed";
        const std::string where = complete ? "" : loop;
        const std::string why = complete ? "" : loopMessage;
        tsv += Record('\t', ended, total, where, why);
        csv += Record(',', ended, total, where, why);
        json += "\n],\"total\":" + std::to_string(total.lines) + total.Json() +
                (complete ? ",\"complete\":true}\n"
                          : ",\"complete\":false,\"failure\":{\"path\":\"" + loop +
                                "\",\"message\":\"" + loopMessage + "\"}}\n");
        if (complete) reports += total.Joined('\t') + "\tComplete!\n";
        const std::string plain = complete ? total.Joined('\t') + "\n" : "";
        const std::string nulled = complete ? total.Joined('\t') + std::string(1, '\0') : "";

        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{}, plain},
            {{"--null"}, nulled},
            {{"--reports"}, reports},
            {{"--format", "tsv"}, tsv},
            {{"--format", "csv"}, csv},
            {{"--format", "json"}, json},
        };
        for (const auto& [form, expected] : cases) {
            SCOPED_TRACE(::testing::PrintToString(form) + " " + ended);
            std::vector<std::string> arguments = {"--type", "cpp", "--split"};
            arguments.insert(arguments.end(), form.begin(), form.end());
            if (complete) arguments.insert(arguments.end(), {"--exclude-dir", "loop"});
            arguments.push_back(tree.Root());
            const Outcome outcome = RunTool(arguments);
            EXPECT_EQ(outcome.exitCode, complete ? 0 : 1);
            EXPECT_EQ(outcome.out, expected);
        }
    }

    // A person reading the total on a terminal is told which figure is which.
    const std::string drawn =
        RunOnTerminal({"-t", "cpp", "--split", "--exclude-dir", "loop", tree.Root()});
    EXPECT_NE(drawn.find("lines\tcode\tcomment\tblank\r\n8\t3\t3\t2\r\n"), std::string::npos)
        << drawn;
}

TEST(SplitOutput, EachTypeIsReadWithItsOwnSyntax) {
    struct Case {
        std::vector<std::string> type;
        std::string name;
        std::string source;
        Figures expected;
    };
    const std::vector<Case> cases = {
        {{"-t", "cpp"},
         "a.cpp",
         "#include <a.h>\n// x\nconst char* s = \"// not\";\n/* a\n\n*/\n\n",
         {7, 2, 4, 1}},
        {{"-t", "cs"}, "a.cs", "var s = @\"a\n// b\";\n// c\n", {3, 2, 1, 0}},
        {{"-t", "java"},
         "A.java",
         "String t = \"\"\"\n  /* no\n  \"\"\";\n/** doc */\n",
         {4, 3, 1, 0}},
        // The ' inside the string is no comment; a ' line would be a character literal in C.
        {{"-t", "vb"}, "a.vb", "Dim s = \"it's\" ' note\n' c\nREM r\n\n", {4, 1, 2, 1}},
        {{"-t", "asm"}, "a.asm", "mov al, ';'\n; c\n\tdb \"a;b\" ; x\n", {3, 2, 1, 0}},
        // Extensions of no type are read as C.
        {{"--ext", "go"}, "a.go", "// c\nfunc f() {} // d\n' x\n", {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.File(c.name, c.source);
        std::vector<std::string> arguments = c.type;
        arguments.insert(arguments.end(), {"--split", tree.Root()});
        EXPECT_EQ(RunTool(arguments).out, c.expected.Joined('\t') + "\n");
    }
}

// The rows of `--split --format tsv`: the files' figures, and the total of the last row.
struct TsvCount {
    std::vector<Figures> files;
    Figures total;
    bool complete = false;
};

TsvCount ReadTsv(const std::string& text) {
    TsvCount count;
    std::istringstream rows(text);
    std::string row;
    std::getline(rows, row);  // the header
    while (std::getline(rows, row)) {
        std::vector<std::string> fields;
        std::istringstream split(row);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (row.back() == '\t') fields.emplace_back();
        if (fields.size() != 7) {
            ADD_FAILURE() << "a row of " << fields.size() << " fields: " << row;
            continue;
        }
        const Figures figures{std::stoll(fields[1]), std::stoll(fields[4]), std::stoll(fields[5]),
                              std::stoll(fields[6])};
        if (fields[0] == "file") {
            count.files.push_back(figures);
        } else {
            count.total = figures;
            count.complete = fields[0] == "complete";
        }
    }
    return count;
}

// Every file's figures add up to its lines, and the files' to the total, which is the plain count.
void ExpectSplitAddsUp(const std::vector<std::string>& type, const std::string& root) {
    std::vector<std::string> arguments = type;
    arguments.insert(arguments.end(), {"--split", "--format", "tsv", root});
    const TsvCount count = ReadTsv(RunTool(arguments).out);
    ASSERT_TRUE(count.complete);
    Figures sum;
    for (const Figures& file : count.files) {
        EXPECT_EQ(file.code + file.comment + file.blank, file.lines);
        sum.Add(file);
    }
    EXPECT_EQ(sum.Joined(' '), count.total.Joined(' '));
    EXPECT_EQ(count.total.code + count.total.comment + count.total.blank, count.total.lines);
    arguments = type;
    arguments.push_back(root);
    EXPECT_EQ(RunTool(arguments).out, std::to_string(count.total.lines) + "\n");
    // A real tree has all three kinds: a syntax read wrongly would swallow one of them.
    EXPECT_GT(count.total.code, 0);
    EXPECT_GT(count.total.comment, 0);
    EXPECT_GT(count.total.blank, 0);
}

// A source of the kind real projects hold, with the constructs line counters stumble on.
const std::map<std::string, std::vector<std::string>> kSources = {
    {"cpp",
     {"// Copyright notice\n#include <string>\n\nnamespace app {\n/*\n * A block comment.\n */\n"
      "const char* kPath = \"C:\\\\dir\\\\\"; // a path\nauto raw = R\"x(/* not */ \")x\";\n"
      "int big = 1'000'000; // digits\n#define LONG(a) \\\n    (a + 1)\n// continued \\\n"
      "still a comment\nchar q = '\"';\n}  // namespace app\n",
      "/** " + std::string(300, '=') +
          " */\nstruct S {\n\tint x; /* trailing\n\t   comment */\n};\n"
          "\n\n   \n/* unterminated at the end"}},
    {"cs",
     {"// <auto-generated/>\nusing System;\n\nnamespace App\n{\n    /// <summary>Docs.</summary>\n"
      "    class C\n    {\n        string v = @\"C:\\dir\\\";\n        string i = $\"{a /* no "
      "*/}\";\n"
      "        string r = \"\"\"\n            // kept\n            \"\"\";\n    }\n}\n",
      "#region R\n/* block\n   comment */\nvar x = $@\"{{literal}} {y}\n// in "
      "string\";\n#endregion\n"}},
    {"java",
     {"/*\n * License header.\n */\npackage a.b;\n\nimport java.util.List;\n\n/** Javadoc. */\n"
      "public class A {\n    String s = \"// not a comment\";\n    String t = \"\"\"\n"
      "        /* in a text block */\n        \"\"\";\n    char c = '\\'';  // quote\n}\n",
      "@interface Q {}\n\n// end\r\nclass B { int x = 0; /* a */ }\r\n"}},
    {"vb",
     {"' Module header\nImports System\n\nModule M\n    REM old style\n    Sub Main()\n"
      "        Dim s = \"say \"\"hi\"\" ' not a comment\"\n        Console.WriteLine(s) ' "
      "trailing\n"
      "    End Sub\nEnd Module\n",
      "Rem mixed case\r\n\r\nx = 1 : REM after a colon\r\n"}},
    {"asm",
     {"; boot sector\n\torg 0x7c00\n\nstart:\n\tmov si, msg ; the text\n\tcall print\n"
      "msg: db 'semi;colon', 0\n\tdb \"it's\", 0\n\n; end\n",
      "section .text\n\tglobal _start\n_start:\n\tmov eax, 1\t\t; exit\n\tint 0x80\n"}},
};

TEST(SplitOutput, AddsUpToThePlainCountOnATreeOfEachType) {
    const std::map<std::string, std::vector<std::string>> extensions = {
        {"cpp", {"cpp", "h", "H", "CPP"}},
        {"cs", {"cs", "CS"}},
        {"java", {"java", "JAVA"}},
        {"vb", {"vb", "VB"}},
        {"asm", {"asm", "ASM"}}};
    for (const auto& [type, sources] : kSources) {
        SCOPED_TRACE(type);
        TempTree tree;
        // Modules of files made of the sources in turn, some with CR LF or no last line end.
        for (int f = 0; f < 24; ++f) {
            std::string text;
            for (int part = 0; part <= f % 4; ++part) text += sources[(f + part) % sources.size()];
            if (f % 3 == 0) {
                std::string crlf;
                for (const char c : text)
                    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                text = crlf;
            }
            if (f % 5 == 0 && text.back() == '\n') text.pop_back();
            const auto& names = extensions.at(type);
            tree.File("module" + std::to_string(f % 3) + "/src/f" + std::to_string(f) + "." +
                          names[f % names.size()],
                      text);
        }
        ExpectSplitAddsUp({"-t", type}, tree.Root());
    }
}

TEST(SplitOutput, AddsUpToThePlainCountOnTheSystemHeaders) {
    if (access("/usr/include/stdio.h", R_OK) != 0) GTEST_SKIP() << "no /usr/include";
    ExpectSplitAddsUp({"-t", "cpp"}, "/usr/include");
}

}  // namespace
}  // namespace mirrel
