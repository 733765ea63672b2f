// Runs the real mirrel-count binary and checks what it prints and how it exits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/LineCounter.h"
#include "mirrel/Version.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::RecordingReceiver;
using testing::TempTree;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

// Starts mirrel-count with its standard output and error on the given descriptors.
pid_t StartTool(std::vector<std::string> arguments, int out, int err) {
    arguments.insert(arguments.begin(), MIRREL_COUNT_BINARY);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        closefrom(3);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

Outcome RunTool(std::vector<std::string> arguments) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t child = StartTool(std::move(arguments), outPipe[1], errPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    outcome.out = ReadAll(outPipe[0]);  // small outputs: the pipes never fill up
    outcome.err = ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Runs the tool with standard output and standard error on a terminal; returns all it drew there.
std::string RunOnTerminal(std::vector<std::string> arguments) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    const pid_t child = StartTool(std::move(arguments), slave, slave);
    close(slave);
    int status = 0;
    waitpid(child, &status, 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string drawn;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) drawn.append(buffer, got);
    close(master);
    return drawn;
}

TEST(MirrelCount, ControlCharactersInNamesNeverReachATerminalRaw) {
    TempTree tree;
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
    tree.File("ok" + hostile + ".cpp", "1\n");
    ASSERT_EQ(symlink("nowhere", tree.Path("gone" + hostile + ".cpp").c_str()), 0);

    const std::string drawn = RunOnTerminal({"--type", "cpp", "--reports", tree.Root()});
    EXPECT_EQ(drawn.find(hostile), std::string::npos);
    EXPECT_NE(drawn.find("ok?]0;owned??[2J.cpp"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("gone?]0;owned??[2J.cpp was not found."), std::string::npos) << drawn;

    // Into a pipe the bytes stay exact.
    const Outcome piped = RunTool({"--type", "cpp", "--reports", tree.Root()});
    EXPECT_NE(piped.out.find(hostile), std::string::npos);
    EXPECT_NE(piped.err.find("gone" + hostile + ".cpp was not found."), std::string::npos);
}

TEST(MirrelCount, NullEndsLinesForNamesWithNewlines) {
    TempTree tree;
    const std::string path = tree.File("two\nlines.cpp", "1\n2\n");
    const Outcome outcome = RunTool({"--type", "cpp", "--reports", "--null", tree.Root()});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "0\t" + path + std::string(1, '\0') + "2\tComplete!" + std::string(1, '\0'));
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
    counter.m_nProjectType = 1;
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
        {"1", "1"}, {"cpp", "1"}, {"2", "2"}, {"cs", "2"},   {"3", "3"},
        {"java", "3"}, {"4", "4"}, {"vb", "4"}, {"5", "5"}, {"asm", "5"},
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
    EXPECT_EQ(missing.err, "Failed!\n");

    TempTree tree;
    tree.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);
    const Outcome loop = RunTool({"--type", "1", "--reports", tree.Root()});
    EXPECT_EQ(loop.exitCode, 1);
    EXPECT_EQ(loop.err, "Failed!\n");
    EXPECT_EQ(loop.out.find("Complete!"), std::string::npos);
}

TEST(MirrelCount, UsageErrorsExitTwoWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/tmp"},
        {"--type", "1"},
        {"--type"},
        {"--type", "0", "/tmp"},
        {"--type", "6", "/tmp"},
        {"--type", "c", "/tmp"},
        {"--type", "1", "/tmp", "/usr"},
        {"--type", "1", "--bogus", "/tmp"},
    };
    for (const auto& arguments : cases) {
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("Usage: mirrel-count"), std::string::npos);
    }
}

TEST(MirrelCount, HelpAndVersion) {
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: mirrel-count --type TYPE [--reports] PATH"), std::string::npos);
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
