// --by-dir, --top, --sort and --type all: what the options take and refuse, and the folder and file
// and type records checked against the per-file records of the same run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options/Options.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::RunOnTerminal;
using testing::RunTool;
using testing::TempTree;
using Arguments = std::vector<std::string>;

// Each accepted case pins what ParseOptions stores: a bare --by-dir is depth 1 and no --by-dir
// leaves -1, an absent --top stays 0, --sort defaults to lines, and either spelling of --type all
// sets allTypes.
TEST(BreakdownOptions, TakesItsValuesAndRefusesWhatCannotWork) {
    struct Accepted {
        Arguments arguments;
        int depth, top;
        cli::BreakdownSort sort;
        bool allTypes;
    };
    const Accepted accepted[] = {
        {{"-t", "cpp", "--by-dir", "p"}, 1, 0, cli::BreakdownSort::Lines, false},
        {{"-t", "cpp", "--by-dir=0", "p"}, 0, 0, cli::BreakdownSort::Lines, false},
        {{"-t", "cpp", "--by-dir=3", "--sort", "name", "p"}, 3, 0, cli::BreakdownSort::Name, false},
        {{"--type=all", "--top", "5", "--sort=files", "p"}, -1, 5, cli::BreakdownSort::Files, true},
        {{"-t", "all", "p"}, -1, 0, cli::BreakdownSort::Lines, true},
    };
    for (const Accepted& c : accepted) {
        std::string problem;
        // ParseOptions gives a result that tests false when it refuses, with the reason in
        // `problem`; the assertion stops here before an empty result could be read.
        const auto options = cli::ParseOptions(c.arguments, problem);
        ASSERT_TRUE(options) << ::testing::PrintToString(c.arguments) << ": " << problem;
        EXPECT_EQ(options->breakdown.byDirectoryDepth, c.depth);
        EXPECT_EQ(options->breakdown.top, c.top);
        EXPECT_EQ(options->breakdown.sort, c.sort);
        EXPECT_EQ(options->breakdown.allTypes, c.allTypes);
        EXPECT_EQ(options->path, "p");
    }
    // Each refusal must give exactly this message: a depth that is not a number or is negative, a
    // --top of 0, an unknown sort key, --sort with neither --by-dir nor --top, --type all beside
    // --ext in either order, and --by-dir with -r.
    const std::pair<Arguments, std::string> refused[] = {
        {{"-t", "cpp", "--by-dir=x", "p"}, "--by-dir takes a depth from 0 to 1000, not 'x'"},
        {{"-t", "cpp", "--by-dir=-1", "p"}, "--by-dir takes a depth from 0 to 1000, not '-1'"},
        {{"-t", "cpp", "--top", "0", "p"}, "--top takes a number of files from 1, not '0'"},
        {{"-t", "cpp", "--top", "3", "--sort", "size", "p"},
         "unknown sort 'size' (lines, files or name)"},
        {{"-t", "cpp", "--sort", "name", "p"},
         "--sort orders the folders of --by-dir and the files of --top: give one of them"},
        {{"--ext", "c", "-t", "all", "p"},
         "--type all counts every language: it takes no other --type or --ext"},
        {{"-t", "all", "--ext", "c", "p"},
         "--type all counts every language: it takes no other --type or --ext"},
        {{"-t", "cpp", "--by-dir", "-r", "p"},
         "--by-dir, --top and --format html cannot be combined with --reports or --null"},
    };
    for (const auto& [arguments, message] : refused) {
        std::string problem;
        EXPECT_FALSE(cli::ParseOptions(arguments, problem)) << ::testing::PrintToString(arguments);
        EXPECT_EQ(problem, message);
    }
}

// One tsv record, holding only the columns these tests compare; TsvRows reads the message column
// and drops it.
struct Row {
    std::string kind;
    long long lines = 0, files = 0;
    std::string type, path;
};

// Splits plain --format tsv output by column position after checking the header; std::stoll throws
// on an empty or non-numeric field, so every record must carry lines and files as numbers.
std::vector<Row> TsvRows(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    // The columns of a plain --format tsv first, where they are without the breakdown options.
    EXPECT_EQ(line, "kind\tlines\tpath\tmessage\tfiles\ttype");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Row row;
        std::string lines, files, message;
        std::getline(fields, row.kind, '\t');
        std::getline(fields, lines, '\t');
        std::getline(fields, row.path, '\t');
        std::getline(fields, message, '\t');
        std::getline(fields, files, '\t');
        std::getline(fields, row.type, '\t');
        row.lines = std::stoll(lines);
        row.files = std::stoll(files);
        rows.push_back(row);
    }
    return rows;
}

// The extensions of the five project types.
constexpr const char* kEveryType = "cpp,CPP,h,H,cs,CS,java,JAVA,vb,VB,asm,ASM";

// A tree with every type, files at several depths, and equal totals that only the name orders.
void MakeProject(const TempTree& tree) {
    // Counted lines: src holds 50+9+30+4+12 = 105, docs 35+36 = 71 and lib 70+1 = 71, so docs and
    // lib tie; top.cpp adds 2 for 249 in all, and readme.txt's extension is outside kEveryType.
    const std::pair<const char*, int> files[] = {
        {"top.cpp", 2},           {"src/a.cpp", 50},       {"src/b.h", 9},
        {"src/net/c.cs", 30},     {"src/net/d.java", 4},   {"src/ui/e.vb", 12},
        {"lib/f.asm", 70},        {"lib/g.CPP", 1},        {"docs/h.cpp", 35},
        {"docs/deep/er/i.h", 36}, {"skip/readme.txt", 99},
    };
    for (const auto& [path, lines] : files) {
        std::string text;
        // Each line is an x and a newline, so the file has exactly `lines` lines.
        for (int i = 0; i < lines; ++i) text += "x\n";
        tree.File(path, text);
    }
}

// --by-dir=9 reaches below the deepest folder, docs/deep/er, so every folder holding a counted
// file gets a record; skip holds only readme.txt and gets none.
TEST(Breakdown, FolderAndTopRecordsAgreeWithTheFileRecords) {
    TempTree tree;
    MakeProject(tree);
    const auto outcome =
        RunTool({"--ext", kEveryType, "--by-dir=9", "--top", "3", "--format", "tsv", tree.Root()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<Row> files, dirs, top;
    long long total = -1;
    for (const Row& row : TsvRows(outcome.out)) {
        if (row.kind == "file") files.push_back(row);
        if (row.kind == "dir") dirs.push_back(row);
        if (row.kind == "top") top.push_back(row);
        if (row.kind == "complete") total = row.lines;
    }
    ASSERT_EQ(files.size(), 10u);  // readme.txt is no type's
    ASSERT_EQ(dirs.size(), 8u);    // the root and every folder that holds a counted file
    // A folder's lines and files are summed from the file records under its path plus a slash, so
    // a sibling whose name merely begins with the folder's name is not counted in.
    for (const Row& dir : dirs) {
        long long lines = 0, count = 0;
        for (const Row& file : files) {
            if (file.path.starts_with(dir.path + "/")) lines += file.lines, ++count;
        }
        EXPECT_EQ(dir.lines, lines) << dir.path;
        EXPECT_EQ(dir.files, count) << dir.path;
    }
    // The root's record comes first and carries the same total as the complete record, 249 lines
    // here.
    EXPECT_EQ(dirs.front().path, tree.Root());
    EXPECT_EQ(dirs.front().lines, total);

    // --top 3 lists the largest files, largest first: f.asm with 70, a.cpp with 50 and i.h with
    // 36; the root and its slash are cut off each path.
    std::vector<std::string> topPaths;
    for (const Row& row : top) topPaths.push_back(row.path.substr(tree.Root().size() + 1));
    EXPECT_EQ(topPaths, (std::vector<std::string>{"lib/f.asm", "src/a.cpp", "docs/deep/er/i.h"}));
}

// Folders come depth first, each followed by its own subfolders; siblings follow the sort key with
// the name breaking ties, so by lines src's 105 leads, and by files src's 5 beats 2 each for docs
// and lib.
TEST(Breakdown, DepthAndSortChooseTheFoldersAndTheirOrder) {
    TempTree tree;
    MakeProject(tree);
    struct Case {
        Arguments options;
        std::vector<std::string> folders;  // below the root; "" for the root itself
    };
    const Case cases[] = {
        {{"--by-dir=0"}, {""}},
        // docs (71) and lib (71) tie: the name decides.
        {{"--by-dir"}, {"", "src", "docs", "lib"}},
        {{"--by-dir=1", "--sort", "files"}, {"", "src", "docs", "lib"}},
        {{"--by-dir=1", "--sort", "name"}, {"", "docs", "lib", "src"}},
        {{"--by-dir=2"}, {"", "src", "src/net", "src/ui", "docs", "docs/deep", "lib"}},
        {{"--by-dir=2", "--sort=name"},
         {"", "docs", "docs/deep", "lib", "src", "src/net", "src/ui"}},
        {{"--by-dir=3", "--sort=files"},
         {"", "src", "src/net", "src/ui", "docs", "docs/deep", "docs/deep/er", "lib"}},
    };
    for (const Case& c : cases) {
        Arguments arguments = {"--ext", kEveryType, "--format", "tsv"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(tree.Root());
        const auto outcome = RunTool(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<std::string> folders;
        for (const Row& row : TsvRows(outcome.out)) {
            // Folder records become paths below the root, the root itself the empty string, to
            // match the expected lists.
            if (row.kind == "dir")
                folders.push_back(
                    row.path == tree.Root() ? "" : row.path.substr(tree.Root().size() + 1));
        }
        EXPECT_EQ(folders, c.folders) << ::testing::PrintToString(c.options);
    }
}

TEST(Breakdown, TheTerminalGetsATableWithBarsAndNoControlCharacters) {
    TempTree tree;
    // 30 of the 40 counted lines are in big, which makes its share 75.0%; the other folder's name
    // carries an escape and a bell that a terminal would act on.
    tree.File("big/a.cpp", std::string(30, '\n'));
    tree.File("s\x1b]0;x\a/b.cpp", std::string(10, '\n'));
    const std::string drawn = RunOnTerminal({"-t", "cpp", "--by-dir", "--top", "1", tree.Root()});
    EXPECT_NE(drawn.find("75.0%  ###############         big/"), std::string::npos) << drawn;
    // Both control characters in that folder name are shown as question marks.
    EXPECT_NE(drawn.find("s?]0;x?/"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("\x1b]"), std::string::npos) << drawn;  // the status line's own stay
    EXPECT_NE(drawn.find("big/a.cpp"), std::string::npos) << drawn;
}

// A script that reads the path of a file record from its column finds it there with or without
// the breakdown options: their columns only follow the others.
TEST(Breakdown, FileRecordsKeepTheirColumnsWithTheBreakdownOptions) {
    TempTree tree;
    MakeProject(tree);
    // A link to a missing target makes an unreadable file record, the seventh cpp file, so the
    // record of a file that failed must keep its columns too.
    ASSERT_EQ(symlink("missing", tree.Path("src/gone.cpp").c_str()), 0);
    // Keeps the text before the count-th separator of the header and of each file record; `end +
    // (i > 0)` starts each later search just past the separator found before, and a line with
    // fewer separators is kept whole.
    const auto firstColumns = [](const std::string& text, char separator, std::size_t count) {
        std::vector<std::string> kept;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.ends_with('\r')) line.pop_back();  // csv's line end
            // Only the header and the file records are compared; the dir and top records are left
            // out.
            if (!line.starts_with("kind") && !line.starts_with("file")) continue;
            std::size_t end = 0;
            for (std::size_t i = 0; i < count && end != std::string::npos; ++i)
                end = line.find(separator, end + (i > 0));
            kept.push_back(line.substr(0, end));
        }
        return kept;
    };
    for (const auto& [format, separator] : {std::pair{"tsv", '\t'}, std::pair{"csv", ','}}) {
        const auto plain = RunTool({"-t", "cpp", "--jobs", "1", "--format", format, tree.Root()});
        const std::vector<std::string> expected = firstColumns(plain.out, separator, 4);
        ASSERT_EQ(expected.size(), 8u) << plain.out;  // the header and seven files
        for (const Arguments& options : {Arguments{"--by-dir=2"}, Arguments{"--top", "2"}}) {
            Arguments arguments = {"-t", "cpp", "--jobs", "1", "--format", format};
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.push_back(tree.Root());
            const auto outcome = RunTool(arguments);
            EXPECT_EQ(firstColumns(outcome.out, separator, 4), expected)
                << format << ::testing::PrintToString(options);
        }
    }
}

// Records of tsv as maps from the header's names, and the header itself.
std::vector<std::map<std::string, std::string>> NamedRows(const std::string& text,
                                                          std::vector<std::string>& header) {
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream in(text);
    std::string line;
    header.clear();
    for (bool first = true; std::getline(in, line); first = false) {
        std::istringstream fields(line);
        std::vector<std::string> cells;
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        // getline yields no cell for an empty last field, so a line ending in a tab gets one
        // added, keeping the last column present in the map.
        if (line.ends_with('\t')) cells.emplace_back();
        if (first) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string>& row = rows.emplace_back();
        // Cells past the header are dropped and missing ones stay absent, so a later at() on them
        // throws.
        for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i)
            row[header[i]] = cells[i];
    }
    return rows;
}

// --split with --by-dir and --top, by type and by language: the columns of the records without
// it stay where they were and code, comment and blank come last; a folder's split is the sum of
// its files', a largest file's is its file record's; the tables and the page show them too.
TEST(Breakdown, TheSplitReachesEveryRecordTableAndThePage) {
    // s.py counts only in the run without a type; the cpp files' splits are worked out below the
    // loop.
    TempTree tree;
    tree.File("a.cpp", "// one\nint a;\n\n/* b\n c */\n");
    tree.File("src/b.cpp", "int b; // tail\n\n\nint c;\n");
    tree.File("src/deep/c.h", "/* x */\n");
    tree.File("src/s.py", "# c\nx = 1\n\n");
    struct Case {
        Arguments selection;
        std::vector<std::string> before;  // the header without --split
    };
    // Without a type every language is counted, which brings the language and class columns.
    const Case cases[] = {
        {{"-t", "cpp"}, {"kind", "lines", "path", "message", "files", "type"}},
        {{}, {"kind", "lines", "path", "message", "files", "type", "language", "class"}},
    };
    for (const Case& c : cases) {
        Arguments arguments = c.selection;
        // --by-dir=2 gives records for the root, src and src/deep, and --top 2 gives two
        // largest-file records, as counted below.
        arguments.insert(arguments.end(), {"--by-dir=2", "--top", "2", "--format", "tsv"});
        arguments.push_back(tree.Root());
        const auto plain = RunTool(arguments);
        arguments.insert(arguments.begin(), "--split");
        const auto outcome = RunTool(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<std::string> header, plainHeader;
        const auto rows = NamedRows(outcome.out, header);
        const auto plainRows = NamedRows(plain.out, plainHeader);
        EXPECT_EQ(plainHeader, c.before);
        std::vector<std::string> expected = c.before;
        expected.insert(expected.end(), {"code", "comment", "blank"});
        EXPECT_EQ(header, expected);
        // Both runs give the same records in the same order, so they are compared by index on
        // every column of the plain run.
        ASSERT_EQ(rows.size(), plainRows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (const std::string& name : c.before)
                EXPECT_EQ(rows[i].at(name), plainRows[i].at(name));
        }
        std::map<std::string, std::map<std::string, std::string>> files;
        for (const auto& row : rows) {
            // Every record, of whatever kind, must carry the three counts, since at() throws on a
            // missing one, and they must add up to its lines.
            const std::int64_t sum = std::stoll(row.at("code")) + std::stoll(row.at("comment")) +
                                     std::stoll(row.at("blank"));
            EXPECT_EQ(sum, std::stoll(row.at("lines"))) << row.at("kind") << " " << row.at("path");
            // File records are kept by path, so that each top record can be checked against the
            // record of the same file.
            if (row.at("kind") == "file") files[row.at("path")] = row;
        }
        int dirs = 0, top = 0;
        for (const auto& row : rows) {
            if (row.at("kind") == "top") {
                ++top;
                for (const char* name : {"code", "comment", "blank"})
                    EXPECT_EQ(row.at(name), files.at(row.at("path")).at(name)) << name;
            }
            if (row.at("kind") != "dir") continue;
            ++dirs;
            for (const char* name : {"code", "comment", "blank"}) {
                std::int64_t sum = 0;
                // A folder's count is the sum over the file records under its path plus a slash.
                for (const auto& [path, file] : files) {
                    if (path.starts_with(row.at("path") + "/")) sum += std::stoll(file.at(name));
                }
                EXPECT_EQ(std::stoll(row.at(name)), sum) << row.at("path") << " " << name;
            }
        }
        EXPECT_EQ(dirs, 3);
        EXPECT_EQ(top, 2);
    }
    // a.cpp: 1 code, 3 comment, 1 blank; src/b.cpp: 2, 0, 2; src/deep/c.h: 0, 1, 0.
    const std::string table =
        RunTool({"-t", "cpp", "--split", "--by-dir", "--top", "1", tree.Root()}).out;
    // The table puts the split after lines; the root row holds 5+4+1 = 10 lines, with 1+2+0 = 3
    // code, 3+0+1 = 4 comment and 1+2+0 = 3 blank.
    EXPECT_NE(table.find("lines       code    comment      blank      files   share"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("          10          3          4          3          3  100.0%"),
              std::string::npos)
        << table;
    // a.cpp, the largest file, shows its 5 lines and 50.0% of the 10 in all.
    EXPECT_NE(table.find("           5          1          3          1   50.0%  a.cpp"),
              std::string::npos)
        << table;
    // On the page, src holds b.cpp and src/deep/c.h: 4+1 = 5 lines, 2 code, 0+1 = 1 comment and 2
    // blank.
    const std::string page = RunTool({"-t", "cpp", "--split", "--format", "html", tree.Root()}).out;
    EXPECT_NE(page.find("<th data-key=\"code\">Code</th>"), std::string::npos);
    EXPECT_NE(page.find("data-name=\"src\" data-lines=\"5\" data-files=\"2\" data-code=\"2\" "
                        "data-comment=\"1\" data-blank=\"2\""),
              std::string::npos)
        << page;
}

// The page marks a file that could not be read, and shows a bidirectional control in a name as
// its code, so that it cannot turn round the text after it.
TEST(Breakdown, ThePageMarksUnreadableFilesAndDisarmsBidirectionalControls) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    // These two names hold bidirectional controls that the page must show as their U+ forms rather
    // than as the characters.
    tree.File("rtl\xe2\x80\xaegnp.cpp", "1\n");
    tree.File("iso\xe2\x81\xa7x\xe2\x80\x8f.cpp", "1\n");
    // A link to a missing target is the file that cannot be read; it is still listed and counted
    // among the files.
    ASSERT_EQ(symlink("missing", tree.Path("gone.cpp").c_str()), 0);
    const auto outcome = RunTool({"-t", "cpp", "--format", "html", tree.Root()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string& page = outcome.out;
    EXPECT_NE(page.find("<tr class=\"file unreadable\""), std::string::npos);
    EXPECT_NE(page.find(">gone.cpp <span class=\"mark\">could not be read</span></td>"),
              std::string::npos);
    EXPECT_NE(page.find("title=\"gone.cpp: " + tree.Path("gone.cpp") + " was not found.\""),
              std::string::npos);
    // Four files including the unreadable one, and 2+1+1 = 4 lines from the three readable ones.
    EXPECT_NE(page.find("4 files, 4 lines. <span class=\"unreadable\">1 file could not be "
                        "read.</span> Complete!"),
              std::string::npos);
    EXPECT_NE(page.find(">rtl[U+202E]gnp.cpp</td>"), std::string::npos);
    EXPECT_NE(page.find(">iso[U+2067]x[U+200F].cpp</td>"), std::string::npos);
    for (const char* control : {"\xe2\x80\xae", "\xe2\x81\xa7", "\xe2\x80\x8f"})
        EXPECT_EQ(page.find(control), std::string::npos);
}

}  // namespace
}  // namespace mirrel
