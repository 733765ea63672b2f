// Runs the real mirrel-count binary and checks what it prints and how it exits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/terminal/TerminalText.h"
#include "engine/walk/LineCounter.h"
#include "mirrel/Version.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::Outcome;
using testing::ReadAll;
using testing::RecordingReceiver;
using testing::RunOnTerminal;
using testing::RunTool;
using testing::StartTool;
using testing::TempTree;

// Runs the tool with its standard output going to `path`, its standard error into a pipe.
Outcome RunToolInto(const char* path, std::vector<std::string> arguments) {
    const int out = open(path, O_WRONLY);
    int errPipe[2];
    if (out < 0 || pipe(errPipe) != 0) return {};
    const pid_t child = StartTool(std::move(arguments), out, errPipe[1]);
    close(out);
    close(errPipe[1]);
    Outcome outcome;
    outcome.err = ReadAll(errPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A name that could act on a terminal (control sequences) or turn what follows it round
// (bidirectional controls) is shown disarmed there, in the reports, the failure lines and the
// tables alike; into a pipe its bytes stay exact.
TEST(MirrelCount, HostileNamesNeverReachATerminalRaw) {
    const struct {
        std::string hostile;
        std::string shown;
    } cases[] = {
        {"\x1b]0;owned\x07\x1b[2J", "?]0;owned??[2J"},
        {"\xe2\x80\xaeppc", "<U+202E>ppc"},  // U+202E RIGHT-TO-LEFT OVERRIDE
    };
    for (const auto& [hostile, shown] : cases) {
        SCOPED_TRACE(shown);
        TempTree tree;
        tree.File("ok" + hostile + ".cpp", "1\n");
        ASSERT_EQ(symlink("nowhere", tree.Path("gone" + hostile + ".cpp").c_str()), 0);

        const std::string drawn = RunOnTerminal({"--type", "cpp", "--reports", tree.Root()});
        EXPECT_EQ(drawn.find(hostile), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("ok" + shown + ".cpp"), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("gone" + shown + ".cpp was not found."), std::string::npos) << drawn;
        const std::string table = RunOnTerminal({"--type", "cpp", "--top", "5", tree.Root()});
        EXPECT_EQ(table.find(hostile), std::string::npos) << table;
        EXPECT_NE(table.find("ok" + shown + ".cpp"), std::string::npos) << table;

        const Outcome piped = RunTool({"--type", "cpp", "--reports", tree.Root()});
        EXPECT_NE(piped.out.find("ok" + hostile + ".cpp"), std::string::npos);
        EXPECT_NE(piped.err.find("gone" + hostile + ".cpp was not found."), std::string::npos);
    }
}

TEST(MirrelCount, NullEndsLinesForNamesWithNewlines) {
    TempTree tree;
    const std::string path = tree.File("two\nlines.cpp", "1\n2\n");
    const Outcome outcome = RunTool({"--type", "cpp", "--reports", "--null", tree.Root()});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "0\t" + path + std::string(1, '\0') + "2\tComplete!" + std::string(1, '\0'));
    EXPECT_EQ(RunTool({"-t", "1", "-0", tree.Root()}).out, "2" + std::string(1, '\0'));
}

TEST(MirrelCount, ReportsAreTheEnginesReportsInOrder) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    tree.File("sub/b.h", "1\n");
    tree.File("sub/deeper/c.cpp", "1\n2\n3\n");
    tree.File("sub/\xFF\xFEodd.h", "1\n");
    tree.File("other.txt", "1\n");

    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    RecordingReceiver receiver;
    ASSERT_TRUE(counter.Run(receiver));
    std::string expected;
    for (const auto& report : receiver.reports) {
        expected += std::to_string(report.total) + "\t" + report.text + "\n";
    }

    const Outcome outcome = RunTool({"--type", "cpp", "--reports", tree.Root()});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.err, "");  // no status line when standard error is not a terminal
}

TEST(MirrelCount, PrintsTheTotalAloneForEveryWayOfNamingAType) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    tree.File("b.cs", "1\n2\n");
    tree.File("c.java", "1\n2\n3\n");
    tree.File("d.vb", "1\n2\n3\n4\n");
    tree.File("e.asm", "1\n2\n3\n4\n5\n");
    const std::vector<std::pair<std::string, std::string>> types = {
        {"1", "1"},    {"cpp", "1"}, {"2", "2"},  {"cs", "2"}, {"3", "3"},
        {"java", "3"}, {"4", "4"},   {"vb", "4"}, {"5", "5"},  {"asm", "5"},
    };
    for (const auto& [type, total] : types) {
        const Outcome outcome = RunTool({"-t", type, tree.Root()});
        EXPECT_EQ(outcome.exitCode, 0) << type;
        EXPECT_EQ(outcome.out, total + "\n") << type;
    }
    // A file stands for itself.
    EXPECT_EQ(RunTool({"--type=java", tree.Path("c.java")}).out, "3\n");
    EXPECT_EQ(RunTool({"--type=java", tree.Path("a.cpp")}).out, "0\n");
}

TEST(MirrelCount, FileFailuresGoToStandardErrorAndTheJobCompletes) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    ASSERT_EQ(symlink("missing", tree.Path("gone.cpp").c_str()), 0);
    const Outcome outcome = RunTool({"--type", "1", tree.Root()});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "2\n");
    EXPECT_EQ(outcome.err, "mirrel-count: " + tree.Path("gone.cpp") + " was not found.\n");
}

TEST(MirrelCount, FailedJobPrintsFailedAndExitsOne) {
    const Outcome missing = RunTool({"--type", "1", "/nonexistent-mirrel/tree"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(
        missing.err,
        "mirrel-count: /nonexistent-mirrel/tree could not be listed: No such file or directory\n"
        "Failed!\n");

    TempTree tree;
    tree.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);
    const Outcome loop = RunTool({"--type", "1", "--reports", tree.Root()});
    EXPECT_EQ(loop.exitCode, 1);
    EXPECT_EQ(loop.err, "mirrel-count: " + tree.Path("loop") +
                            " could not be listed: Too many levels of symbolic links\nFailed!\n");
    // The reports printed before the failure stand.
    EXPECT_EQ(loop.out, "0\t" + tree.Path("a.cpp") + "\n");
}

// Every number of threads prints the same bytes and exits the same way, a failed file and a
// directory that cannot be listed included.
TEST(MirrelCount, AnyNumberOfJobsPrintsTheSame) {
    TempTree tree;
    for (int i = 0; i < 300; ++i)
        tree.File("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".cpp",
                  std::string(i, '\n'));
    ASSERT_EQ(symlink("missing", tree.Path("d3/gone.cpp").c_str()), 0);
    const Outcome complete = RunTool({"--type", "1", "--reports", "--jobs", "1", tree.Root()});
    ASSERT_EQ(complete.exitCode, 0);
    ASSERT_EQ(symlink("loop", tree.Path("d5/loop").c_str()), 0);
    const Outcome failed = RunTool({"--type", "1", "--reports", "-j", "1", tree.Root()});
    ASSERT_EQ(failed.exitCode, 1);
    for (const std::string jobs : {"2", "8", "32"}) {
        const Outcome many = RunTool({"--type", "1", "--reports", "-j", jobs, tree.Root()});
        EXPECT_EQ(many.exitCode, failed.exitCode) << jobs;
        EXPECT_EQ(many.out, failed.out) << jobs;
        EXPECT_EQ(many.err, failed.err) << jobs;
    }
    ASSERT_EQ(unlink(tree.Path("d5/loop").c_str()), 0);
    const Outcome many = RunTool({"--type", "1", "--reports", "--jobs=8", tree.Root()});
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_EQ(many.out, complete.out);
    EXPECT_EQ(many.err, complete.err);
}

TEST(MirrelCount, RelativePathInARemovedWorkingDirectoryFailsInsteadOfCountingTheRoot) {
    TempTree tree;
    const std::string gone = tree.Path("gone");
    for (const std::string path : {"some/relative/path", ".", "a.cpp"}) {
        SCOPED_TRACE(path);
        int outPipe[2], errPipe[2];
        ASSERT_EQ(pipe(outPipe), 0);
        ASSERT_EQ(pipe(errPipe), 0);
        const pid_t child = fork();
        if (child == 0) {
            // Stand in a directory that is then removed, as a shell left behind would.
            if (mkdir(gone.c_str(), 0700) != 0 || chdir(gone.c_str()) != 0 ||
                rmdir(gone.c_str()) != 0)
                _exit(99);
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            closefrom(3);
            execl(MIRREL_COUNT_BINARY, MIRREL_COUNT_BINARY, "--type", "1", path.c_str(), nullptr);
            _exit(127);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        const std::string out = ReadAll(outPipe[0]);
        const std::string err = ReadAll(errPipe[0]);
        close(outPipe[0]);
        close(errPipe[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err,
                  "mirrel-count: " + path +
                      " could not be listed: it is relative and the current directory no longer "
                      "exists\nFailed!\n");
        rmdir(gone.c_str());
    }
}

TEST(MirrelCount, FailureLineComesAfterItsFilesReportInOneStream) {
    TempTree tree;
    const std::string gone = tree.Path("gone.cpp");
    ASSERT_EQ(symlink("missing", gone.c_str()), 0);
    int both[2];
    ASSERT_EQ(pipe(both), 0);
    const pid_t child = StartTool({"--type", "1", "--reports", tree.Root()}, both[1], both[1]);
    close(both[1]);
    const std::string output = ReadAll(both[0]);
    close(both[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(output, "0\t" + gone + "\nmirrel-count: " + gone + " was not found.\n0\tComplete!\n");
}

TEST(MirrelCount, EachFailureStaysOnOneLine) {
    TempTree tree;
    const std::string gone = tree.Path("two\nlines.cpp");
    ASSERT_EQ(symlink("missing", gone.c_str()), 0);
    EXPECT_EQ(RunTool({"--type", "1", tree.Root()}).err,
              "mirrel-count: " + tree.Path("two?lines.cpp") + " was not found.\n");
    // With --null the name is exact and the line ends with NUL, like the reports.
    EXPECT_EQ(RunTool({"--type", "1", "--null", tree.Root()}).err,
              "mirrel-count: " + gone + " was not found." + std::string(1, '\0'));
}

TEST(MirrelCount, ReportLinesOnATerminalAreNeverCutByTheStatusLine) {
    TempTree tree;
    std::string expected;
    for (int i = 0; i < 200; ++i) tree.File("f" + std::to_string(i) + ".cpp", "1\n");
    const std::string drawn = RunOnTerminal({"--type", "1", "--reports", tree.Root()});
    // Every line is a whole report: the total, a TAB, and a path (or "Complete!").
    std::size_t lines = 0;
    for (std::size_t start = 0; start < drawn.size();) {
        const std::size_t end = drawn.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unterminated: " << drawn.substr(start);
        const std::string line = drawn.substr(start, end - start);
        EXPECT_TRUE(line.find('\r') == std::string::npos && line.find('\033') == std::string::npos)
            << line;
        const std::size_t tab = line.find('\t');
        EXPECT_TRUE(tab != std::string::npos && (line.substr(tab + 1).starts_with(tree.Root()) ||
                                                 line.substr(tab + 1) == "Complete!"))
            << line;
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 201u);
}

TEST(TerminalText, ControlCharactersOfEveryKindAreShownAsQuestionMarks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain.cpp", "plain.cpp"},
        {"a\x1b[2Jb", "a?[2Jb"},  // C0
        {"a\x7f"
         "b",
         "a?b"},  // DEL
        {"a\xc2\x9b"
         "31mb",
         "a?31mb"},  // U+009B, the 8-bit CSI, as UTF-8
        {"a\xc2\x85"
         "b",
         "a?b"},  // U+0085
        {"a\x9b"
         "31mb",
         "a?31mb"},                                                // a stray C1 byte
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // é and € hold bytes 0x80-0xBF
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},                          // U+00A0 is no control
        {"latin1 \xe9\xa0", "latin1 \xe9\xa0"},  // stray bytes above 0x9F are left alone
        // Bidirectional controls, which could make a name read as another, by their code.
        {"evil\xe2\x80\xae"
         "cod.exe",
         "evil<U+202E>cod.exe"},                             // U+202E RIGHT-TO-LEFT OVERRIDE
        {"\xe2\x80\xaa\xe2\x80\xad", "<U+202A><U+202D>"},    // U+202A, U+202D
        {"\xe2\x81\xa6x\xe2\x81\xa9", "<U+2066>x<U+2069>"},  // isolates U+2066 to U+2069
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "<U+200E><U+200F><U+061C>"},  // marks
        {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5",
         "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5"},  // neighbours
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.cpp",
         "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.cpp"},  // Hebrew letters stay
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(cli::SafeForTerminal(text), shown) << ::testing::PrintToString(text);
    }
}

TEST(MirrelCount, UsageErrorsAreOneLineAndWhereToReadMore) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--type", "1"},
        {"--type"},
        {"--type", "0", "/tmp"},
        {"--type", "6", "/tmp"},
        {"--type", "pyton", "/tmp"},
        {"--type", "1", "/tmp", "/usr"},
        {"--type", "1", "--bogus", "/tmp"},
        // An extension is the text after the last ".", so these could never match.
        {"--ext", "c,", "/tmp"},
        {"--ext", ".", "/tmp"},
        {"--ext=tar.gz", "/tmp"},
        {"--ext"},
        {"--type", "1", "--ext", "c", "/tmp"},  // one or the other
        {"--type", "1", "--format", "xml", "/tmp"},
        {"--type", "1", "--format", "json", "--reports", "/tmp"},
        {"--type", "1", "--format=csv", "-0", "/tmp"},
        {"--type", "1", "--exclude-dir", "src/build", "/tmp"},  // names, not paths
        {"--type", "1", "--exclude-dir=", "/tmp"},
        {"--type", "1", "--strict=yes", "/tmp"},
        {"--type", "1", "--jobs", "0", "/tmp"},
        {"--type", "1", "--jobs", "33", "/tmp"},
        {"--type", "1", "--jobs=2x", "/tmp"},
        {"--type", "1", "/tmp", "--jobs"},
    };
    const std::string tryHelp = "Try 'mirrel-count --help' for more information.\n";
    for (const auto& arguments : cases) {
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(outcome.out, "");
        // "mirrel-count: what is wrong", then the pointer to --help: no more.
        EXPECT_TRUE(outcome.err.starts_with("mirrel-count: ")) << outcome.err;
        ASSERT_TRUE(outcome.err.ends_with(tryHelp)) << outcome.err;
        const std::string problem = outcome.err.substr(0, outcome.err.size() - tryHelp.size());
        EXPECT_EQ(problem.find('\n'), problem.size() - 1) << outcome.err;
    }
    // The refusal that used to come only once the count began: made while reading the options.
    const Outcome diff = RunTool({"-t", "1", "--diff", "/tmp", "/usr", "--reports"});
    EXPECT_EQ(diff.exitCode, 2);
    EXPECT_EQ(diff.err,
              "mirrel-count: --diff writes a table or --format records, not --reports "
              "or --null\n" +
                  tryHelp);
}

// An argument is anyone's text: a folder named "-" ESC "]52;c;..." BEL set the terminal's
// clipboard when a usage error echoed it.
TEST(MirrelCount, UsageErrorsShowArgumentsSafelyOnATerminal) {
    const std::string clipboard = "-\x1b]52;c;aGVsbG8=\x07";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-t", "1", clipboard}, "unknown option '-?]52;c;aGVsbG8=?'"},
        {{"-t", "1", "--exclude-dir", "a/\x1b[2J", "/tmp"}, "not 'a/?[2J'"},
        {{"-t", "cpp\xe2\x80\xaetxt", "/tmp"}, "unknown type or language 'cpp<U+202E>txt'"},
    };
    for (const auto& [arguments, shown] : cases) {
        const std::string drawn = RunOnTerminal(arguments);
        EXPECT_EQ(drawn.find('\x1b'), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find("\xe2\x80\xae"), std::string::npos) << drawn;
        EXPECT_NE(drawn.find(shown), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("Try 'mirrel-count --help'"), std::string::npos) << drawn;
    }
    // Into a pipe the bytes stay exact, as everywhere else.
    EXPECT_NE(RunTool({"-t", "1", clipboard}).err.find(clipboard), std::string::npos);
}

// Output that cannot be written ends the run with a message and status 1, whatever wrote it
// (the plain count, the reports and the records:
// OutputFormat.OutputThatCannotBeWrittenFailsTheRun).
TEST(MirrelCount, EveryWriteFailureIsNamedAndExitsOne) {
    TempTree tree;
    tree.File("a/one.cpp", "1\n2\n");
    tree.File("b/one.cpp", "1\n");
    const std::string a = tree.Path("a"), b = tree.Path("b");
    std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"-t", "cpp", "--null", tree.Root()},
        {"-t", "cpp", "--split", tree.Root()},
        {"-t", "cpp", "--format", "html", tree.Root()},
        {"-t", "cpp", "--by-dir", tree.Root()},
        {"-t", "all", "--top", "3", "--format", "json", tree.Root()},
    };
    // The diff needs the build with git; without it the option is refused before any output.
    const bool withGit = RunTool({"-t", "cpp", "--diff", a, b}).exitCode == 0;
    if (withGit) {
        for (const char* format : {"tsv", "csv", "json"}) {
            cases.push_back({"-t", "cpp", "--diff", a, b, "--format", format});
        }
        cases.push_back({"-t", "cpp", "--diff", a, b});
    }
    for (const auto& arguments : cases) {
        const Outcome outcome = RunToolInto("/dev/full", arguments);
        EXPECT_EQ(outcome.exitCode, 1) << ::testing::PrintToString(arguments);
        EXPECT_EQ(outcome.err, "mirrel-count: cannot write the output: No space left on device\n")
            << ::testing::PrintToString(arguments);
    }
}

// Two folders compared file by file: a link to a file is named where it stands (it was named by
// the path it points to), links to folders are not entered, and what is no file is passed over.
TEST(MirrelCount, DiffOfTwoFoldersNamesEachFileWhereItStands) {
    TempTree tree;
    tree.File("a/same.cpp", "1\n");
    tree.File("a/sub/f.cpp", "1\n2\n");
    tree.File("b/same.cpp", "1\n");
    tree.File("b/sub/f.cpp", "1\n");
    ASSERT_EQ(symlink("../a/sub/f.cpp", tree.Path("b/link.cpp").c_str()), 0);
    ASSERT_EQ(symlink("../a/sub", tree.Path("b/folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree.Path("b/dangling.cpp").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.Path("b/fifo.cpp").c_str(), 0600), 0);
    const Outcome outcome =
        RunTool({"-t", "cpp", "--format", "tsv", "--diff", tree.Path("a"), tree.Path("b")});
    if (outcome.err.find("not available in this build") != std::string::npos) {
        GTEST_SKIP() << "built without git";
    }
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "status\tlines_a\tlines_b\tadded\tremoved\tpath\told_path\n"
              "modified\t2\t1\t0\t1\tsub/f.cpp\t\n"
              "added\t0\t2\t2\t0\tlink.cpp\t\n"
              "total\t2\t3\t2\t1\t2 files\t\n");
}

TEST(MirrelCount, HelpAndVersion) {
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: mirrel-count [--type TYPE | --ext LIST] [OPTION]... PATH"),
              std::string::npos);
    const Outcome version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("mirrel-count ") + kVersion + "\n");
}

TEST(MirrelCount, PathsThatLookLikeOptionsAfterDoubleDash) {
    TempTree tree;
    tree.File("-r/a.cpp", "1\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    const Outcome outcome = RunTool({"--type", "1", "--", "-r"});
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "1\n");
}

}  // namespace
}  // namespace mirrel
