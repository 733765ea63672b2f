// mirrel-count: the counting engine for scripts and CI.

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "cli/git/GitCommands.h"
#include "cli/git/GitHandOff.h"
#include "cli/git/HistoryWriter.h"
#include "cli/options/Options.h"
#include "cli/output/LanguageList.h"
#include "cli/output/OutputWriter.h"
#include "cli/terminal/Console.h"
#include "cli/terminal/ConsoleReceiver.h"
#include "cli/terminal/ErrorLine.h"
#include "cli/terminal/OutputCheck.h"
#include "cli/terminal/StatusLine.h"
#include "engine/languages/LanguageSelection.h"
#include "engine/walk/LineCounter.h"
#include "engine/walk/SearchPattern.h"
#include "mirrel/Version.h"

namespace {

namespace cli = mirrel::cli;

// The problem on one line, as the filter for a terminal shows it (an argument is anyone's
// text), and where to read more.
int UsageError(const std::string& problem) {
    cli::PrintErrorLine(problem, '\n');
    std::fprintf(stderr, "Try '%s --help' for more information.\n", cli::kProgram);
    return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    cli::PrepareStandardStreams();
    auto options = cli::ParseOptions(cli::CommandLineArguments(argc, argv), problem);
    if (!options) return UsageError(problem);
    // Fully buffered, so that a write that fails is met again, with its cause, by the last flush
    // (OutputWritten): the help and the language list fit the buffer whole.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    if (options->action == cli::Options::Action::Help) {
        std::fputs(cli::Usage().c_str(), stdout);
        return cli::OutputWritten(stdout) ? 0 : cli::kExitWriteFailed;
    }
    if (options->action == cli::Options::Action::Languages) {
        std::fputs(cli::LanguageListText().c_str(), stdout);
        return cli::OutputWritten(stdout) ? 0 : cli::kExitWriteFailed;
    }
    if (options->action == cli::Options::Action::Version) {
        std::printf("%s %s\n", cli::kProgram, mirrel::kVersion);
        return cli::OutputWritten(stdout) ? 0 : cli::kExitWriteFailed;
    }

#ifdef MIRREL_GIT_HANDOFF
    if (options->git.Any()) cli::HandOffToGit(argv);  // returns only when there is no git build
#endif

    const bool stdoutIsTerminal = cli::IsTerminal(stdout);
    if (!options->git.diffFrom.empty()) {
        const int status = cli::RunGitDiff(*options, stdout, stdoutIsTerminal);
        return cli::OutputWritten(stdout) ? status : cli::kExitWriteFailed;
    }
    if (options->git.history.given) {
        const int status = cli::RunHistory(*options, stdout, stdoutIsTerminal);
        return cli::OutputWritten(stdout) ? status : cli::kExitWriteFailed;
    }

    // Set up before any output, so that a bad revision or repository leaves none.
    const std::string root = mirrel::RootForNamedPath(options->path);
    cli::StatusLine* shownStatus = nullptr;
    cli::GitWalk git;
    const auto reportSkipped = [&](const std::string& path, std::string_view reason) {
        std::fflush(stdout);
        if (shownStatus) shownStatus->Clear();
        cli::PrintErrorLine("skipped (" + std::string(reason) + "): " + path, options->lineEnd);
    };
    if (!git.Prepare(*options, root, reportSkipped, problem)) {
        cli::PrintErrorLine(problem, '\n');
        return cli::kExitGitProblem;
    }
    options->git.treeRoot = git.TreeRoot();
    const auto writer = cli::MakeOutputWriter(*options, stdout, stdoutIsTerminal);
    if (options->git.showSkipped) {
        writer->NameFilesApart([&](const std::string& path, std::string_view why) {
            std::fflush(stdout);
            if (shownStatus) shownStatus->Clear();
            cli::PrintErrorLine("apart (" + std::string(why) + "): " + path, options->lineEnd);
        });
    }
    // Report lines on a terminal already show where the count is; a status line drawn between
    // them would land inside a line that is still in the output buffer.
    cli::StatusLine status(writer->WritesEachFile() && stdoutIsTerminal ? nullptr : stderr);
    shownStatus = &status;
    cli::ConsoleReceiver receiver(*writer, status, options->lineEnd);

    mirrel::LineCounter counter;
    counter.SetRoot(git.Root(root));
    counter.SetProjectType(options->projectType);
    counter.SetExtensions(options->extensions);
    counter.SetExcludedDirectories(options->excludedDirectories);
    if (options->jobs > 0) counter.SetJobs(options->jobs);
    counter.SetSplit(options->split);
    if (options->everyLanguage) {
        counter.SetLanguages(std::make_shared<mirrel::LanguageSelection>());
    } else if (!options->languages.empty()) {
        counter.SetLanguages(std::make_shared<mirrel::LanguageSelection>(options->languages));
    }
    cli::JobResult result;
    bool outOfMemory = false;
    try {
        result.complete =
            git.Source() ? counter.Run(receiver, *git.Source()) : counter.Run(receiver);
        if (!result.complete) {
            result.failurePath = counter.Failure().where;
            result.failureMessage = mirrel::JobFailureText(counter.Failure());
        }
    } catch (const std::bad_alloc&) {
        // The walk has let go of everything on the way out; say so rather than abort.
        outOfMemory = true;
        result.failureMessage = "out of memory";
    }
    result.total = counter.Total();
    result.split = receiver.Split();
    status.Clear();
    try {
        writer->Finish(result);
    } catch (const std::bad_alloc&) {
        // A breakdown's tables and page are made once the walk is over; without room for them
        // the output stops short and says why.
        outOfMemory = true;
        result.complete = false;
    }

    if (!cli::OutputWritten(stdout)) return cli::kExitWriteFailed;
    if (!result.complete) {
        if (outOfMemory) {
            std::fprintf(stderr, "%s: out of memory\n", cli::kProgram);
        } else {
            cli::PrintErrorLine(result.failureMessage, options->lineEnd);
        }
        std::fputs("Failed!\n", stderr);
        return 1;
    }
    if (options->strict && receiver.FileFailures() > 0) return cli::kExitUnreadableFiles;
    return 0;
}
