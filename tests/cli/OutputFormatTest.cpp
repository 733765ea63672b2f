// --format tsv|csv|json: one record per file with its own count and failure, then how the job
// ended; names of any bytes survive; terminals get no raw control characters; write errors fail.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "report/JsonText.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::ListingOrder;
using testing::Outcome;
using testing::RunOnTerminal;
using testing::RunTool;
using testing::TempTree;

// A name with every character that a format has to take care of, and a byte that is not UTF-8.
const std::string kOddName = "t\tq\"c,n\nr\r\xff.cpp";

// One expected file record: its full path, the lines counted, and the message the tool gives when
// the file failed, which stays empty for a file that was counted.
struct FileRow {
    std::string path;
    int lines;
    std::string error;
};

// Puts a backslash before tab, newline, carriage return and backslash, so a field can never split
// a tsv row or column; for example a tab inside a name comes out as a backslash followed by t.
// Every other byte, 0xff included, is copied unchanged.
std::string TsvField(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Quotes a field only when it holds a comma, a quote, a CR or an LF, and doubles each quote inside
// it; for example a"b,c becomes "a""b,c". A tab alone does not cause quoting.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

TEST(OutputFormat, EachFormatWritesOneRecordPerFileThenTheEnd) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    tree.File(kOddName, "1\n2\n3");
    tree.File("skipped.txt", "1\n");
    // A dangling link is still listed as a file, and becomes a record with zero lines and an error
    // message.
    ASSERT_EQ(symlink("missing", tree.Path("gone.cpp").c_str()), 0);
    // The link points at itself, so listing it fails, which ends the walk unless --exclude-dir
    // keeps the walk away from it.
    ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);  // a directory that cannot be listed

    // skipped.txt has no row because --type cpp leaves it out of every record.
    const std::map<std::string, FileRow> rows = {
        {"a.cpp", {tree.Path("a.cpp"), 2, ""}},
        {kOddName, {tree.Path(kOddName), 3, ""}},
        {"gone.cpp", {tree.Path("gone.cpp"), 0, tree.Path("gone.cpp") + " was not found."}},
    };
    // The expected records follow the real directory listing order, so the test holds whatever
    // order the filesystem returns.
    std::vector<FileRow> walked;  // the root's files come first, in listing order
    for (const std::string& name : ListingOrder(tree.Root())) {
        if (rows.count(name)) walked.push_back(rows.at(name));
    }
    const std::string loop = tree.Path("loop");
    const std::string loopMessage =
        loop + " could not be listed: Too many levels of symbolic links";
    // JSON form of the odd name: its control characters escaped and the 0xff byte, which is not
    // UTF-8, shown as a replacement sequence, while path_base64 carries the exact bytes.
    const std::string oddShown =
        tree.Path("t\\tq\\\"c,n\\nr\\r\xEF\xBF\xBD.cpp");  // as a JSON string

    // Both runs walk the same files; only the end record differs, depending on whether loop is
    // reached.
    for (const bool complete : {false, true}) {
        std::string tsv = "kind\tlines\tpath\tmessage\n";
        std::string csv = "kind,lines,path,message\r\n";
        std::string json = "{\"files\":[";
        for (std::size_t i = 0; i < walked.size(); ++i) {
            const FileRow& row = walked[i];
            tsv += "file\t" + std::to_string(row.lines) + "\t" + TsvField(row.path) + "\t" +
                   row.error + "\n";
            csv += "file," + std::to_string(row.lines) + "," + CsvField(row.path) + "," +
                   row.error + "\r\n";
            json += std::string(i == 0 ? "" : ",") + "\n{\"path\":";
            if (row.path == tree.Path(kOddName)) {
                json += "\"" + oddShown + "\",\"path_base64\":\"" + report::Base64(row.path) + "\"";
            } else {
                json += "\"" + row.path + "\"";
            }
            json += ",\"lines\":" + std::to_string(row.lines);
            if (!row.error.empty()) json += ",\"error\":\"" + row.error + "\"";
            json += "}";
        }
        if (complete) {
            // The total is 5 = 2 (a.cpp) + 3 (the odd name) + 0 (gone.cpp), and a complete end
            // leaves path and message empty.
            tsv += "complete\t5\t\t\n";
            csv += "complete,5,,\r\n";
            json += "\n],\"total\":5,\"complete\":true}\n";
        } else {
            // A failed end puts the directory that could not be listed and its error where the
            // complete row has empty fields.
            tsv += "failed\t5\t" + loop + "\t" + loopMessage + "\n";
            csv += "failed,5," + loop + "," + loopMessage + "\r\n";
            json += "\n],\"total\":5,\"complete\":false,\"failure\":{\"path\":\"" + loop +
                    "\",\"message\":\"" + loopMessage + "\"}}\n";
        }
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"tsv", tsv}, {"csv", csv}, {"json", json}};
        for (const auto& [format, expected] : cases) {
            SCOPED_TRACE(format + (complete ? " complete" : " failed"));
            std::vector<std::string> arguments = {"--type", "cpp", "--format", format, tree.Root()};
            if (complete) arguments.insert(arguments.begin(), {"--exclude-dir", "loop"});
            const Outcome outcome = RunTool(arguments);
            // Only the listing failure changes the exit code; the missing gone.cpp alone still
            // exits 0.
            EXPECT_EQ(outcome.exitCode, complete ? 0 : 1);
            EXPECT_EQ(outcome.out, expected);
            // Standard error reads as it does without --format.
            const std::string gone = "mirrel-count: " + tree.Path("gone.cpp") + " was not found.\n";
            // The missing file is reported in both runs, and the listing failure adds its message
            // and Failed!.
            EXPECT_EQ(outcome.err,
                      complete ? gone : gone + "mirrel-count: " + loopMessage + "\nFailed!\n");
        }
    }
}

TEST(OutputFormat, NoFileStillMakesAWholeDocument) {
    TempTree tree;
    tree.File("only.txt", "1\n");
    EXPECT_EQ(RunTool({"-t", "1", "--format", "json", tree.Root()}).out,
              "{\"files\":[],\"total\":0,\"complete\":true}\n");
    EXPECT_EQ(RunTool({"-t", "1", "--format=tsv", tree.Root()}).out,
              "kind\tlines\tpath\tmessage\ncomplete\t0\t\t\n");
    // A root that cannot be listed at all.
    EXPECT_EQ(RunTool({"-t", "1", "--format", "json", tree.Path("none")}).out,
              "{\"files\":[],\"total\":0,\"complete\":false,\"failure\":{\"path\":\"" +
                  tree.Path("none") + "\",\"message\":\"" + tree.Path("none") +
                  " could not be listed: No such file or directory\"}}\n");
}

TEST(OutputFormat, ControlCharactersNeverReachATerminalRaw) {
    TempTree tree;
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
    tree.File("ok" + hostile + ".cpp", "1\n");
    ASSERT_EQ(symlink("nowhere", tree.Path("gone" + hostile + ".cpp").c_str()), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tsv", "ok?]0;owned??[2J.cpp"},
        {"csv", "ok?]0;owned??[2J.cpp"},
        {"json", "ok\\u001b]0;owned\\u0007\\u001b[2J.cpp"},
    };
    for (const auto& [format, shown] : cases) {
        SCOPED_TRACE(format);
        const std::string drawn = RunOnTerminal({"-t", "1", "--format", format, tree.Root()});
        EXPECT_EQ(drawn.find('\x1b'), std::string::npos) << drawn;
        EXPECT_NE(drawn.find(shown), std::string::npos) << drawn;
        // Into a pipe tsv and csv keep the exact bytes (json escapes them everywhere).
        const std::string piped = RunTool({"-t", "1", "--format", format, tree.Root()}).out;
        // Raw bytes are expected in the pipe only for tsv and csv.
        EXPECT_EQ(piped.find(hostile) != std::string::npos, format != "json");
    }
}

TEST(OutputFormat, OutputThatCannotBeWrittenFailsTheRun) {
    TempTree tree;
    for (int i = 0; i < 50; ++i) tree.File("f" + std::to_string(i) + ".cpp", "1\n");
    // With SIGPIPE ignored (as some CI runners start jobs) a closed pipe is a write error too.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    // The empty entry runs the plain total form, so every form of output is checked.
    for (const std::string format :
         {"", "--reports", "--format=tsv", "--format=csv", "--format=json"}) {
        std::vector<std::string> arguments = {"-t", "1", tree.Root()};
        if (!format.empty()) arguments.insert(arguments.begin(), format);
        for (const bool closedPipe : {false, true}) {
            SCOPED_TRACE(format + (closedPipe ? " into a closed pipe" : " into /dev/full"));
            int out = -1;
            int ends[2] = {-1, -1};
            if (closedPipe) {
                ASSERT_EQ(pipe(ends), 0);
                // Once the read end is closed, every write to ends[1] fails with EPIPE instead of
                // blocking.
                close(ends[0]);
                out = ends[1];
            } else {
                // Every write to /dev/full fails with ENOSPC, whatever the amount written.
                out = open("/dev/full", O_WRONLY);
                ASSERT_GE(out, 0);
            }
            int errPipe[2];
            ASSERT_EQ(pipe(errPipe), 0);
            const pid_t child = testing::StartTool(arguments, out, errPipe[1]);
            // The parent closes its copies of both write ends; otherwise ReadAll would never see
            // end of file on stderr.
            close(out);
            close(errPipe[1]);
            // Stderr is drained before waitpid, so the child never blocks on a full stderr pipe.
            const std::string err = testing::ReadAll(errPipe[0]);
            close(errPipe[0]);
            int status = 0;
            waitpid(child, &status, 0);
            // The tool must exit on its own with status 1 and a message, not be killed by a
            // signal.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(err, std::string("mirrel-count: cannot write the output: ") +
                               (closedPipe ? "Broken pipe" : "No space left on device") + "\n");
        }
    }
    signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace mirrel
