/*
 * Sets up the entry source for a count that reads git, and runs --diff. GitWalk holds either a
 * GitTreeSource for a revision or a GitFilterSource opened over the plain FileSystemSource.
 * Prepare must run before Source, Root and TreeRoot, which answer from whichever source it opened.
 * RunGitDiff builds a DiffRequest from the options, asks DiffSides for the differing files, writes
 * those that were read, and then prints one error line per file that was not.
 */
#include "GitCommands.h"

#include <cstdio>

#include "GitDiffWriter.h"
#include "cli/terminal/ErrorLine.h"
#include "engine/git/GitDiff.h"
#include "engine/git/GitFilterSource.h"
#include "engine/git/GitTreeSource.h"
#include "engine/types/NamePattern.h"
#include "engine/types/ProjectTypes.h"
#include "engine/walk/FileSystemSource.h"

namespace mirrel::cli {

// tree and filter stay null unless Prepare opens them; files is the file-system source that the
// filter is opened over.
struct GitWalk::Parts {
    FileSystemSource files;
    std::unique_ptr<git::GitTreeSource> tree;
    std::unique_ptr<git::GitFilterSource> filter;
};

GitWalk::GitWalk() : m_parts(std::make_unique<Parts>()) {}
GitWalk::~GitWalk() = default;

bool GitWalk::Prepare(const Options& options, const std::string& root, SkipReport onSkip,
                      std::string& problem) {
    const GitOptions& git = options.git;
    // A revision takes precedence: once one is set, --gitignore and --tracked are not looked at
    // and only the tree source is opened.
    if (!git.revision.empty()) {
        m_parts->tree = git::GitTreeSource::Open(options.path, git.revision, problem);
        if (!m_parts->tree) return false;
        // onSkip is handed over only with --show-skipped; otherwise skipped entries go unreported.
        if (git.showSkipped) m_parts->tree->SetSkipHandler(std::move(onSkip));
        return true;
    }
    if (git.gitignore || git.tracked) {
        // When both --tracked and --gitignore are set, Tracked wins.
        const auto keep = git.tracked ? git::GitFilterSource::Keep::Tracked
                                      : git::GitFilterSource::Keep::NotIgnored;
        m_parts->filter = git::GitFilterSource::Open(m_parts->files, root, keep, problem);
        if (!m_parts->filter) return false;
        if (git.showSkipped) m_parts->filter->SetSkipHandler(std::move(onSkip));
    }
    return true;
}

// Returns the tree if there is one, else the filter, which is null when no git option applied and
// so means the plain walk.
EntrySource* GitWalk::Source() const {
    if (m_parts->tree) return m_parts->tree.get();
    return m_parts->filter.get();
}

std::string GitWalk::Root(const std::string& root) const {
    return m_parts->tree ? m_parts->tree->RootPattern() : root;
}

std::string GitWalk::TreeRoot() const {
    return m_parts->tree ? m_parts->tree->RootPattern() : std::string();
}

int RunGitDiff(const Options& options, std::FILE* out, bool toTerminal) {
    git::DiffRequest request;
    request.a = options.git.diffFrom;
    request.b = options.git.diffTo;
    request.where = options.path;
    request.admit = [&options](std::string_view name) {
        const std::string_view extension = ExtensionOf(name);
        // With no --extensions the project type decides; otherwise only an exact match with a
        // listed extension admits the name, and the project type plays no part.
        if (options.extensions.empty()) {
            return AdmitExtension(options.projectType, extension) == Admission::Admitted;
        }
        for (const std::string& admitted : options.extensions) {
            if (admitted == extension) return true;
        }
        return false;
    };
    // A folder is excluded when any of the excluded-directory patterns matches its name.
    request.excludedFolder = [&options](std::string_view name) {
        for (const std::string& pattern : options.excludedDirectories) {
            if (MatchesNamePattern(pattern, name)) return true;
        }
        return false;
    };
    request.split = options.split;
    request.projectType = options.projectType;
    std::vector<git::DiffedFile> files;
    std::string problem;
    if (!git::DiffSides(request, files, problem)) {
        PrintErrorLine(problem, '\n');
        return kExitGitProblem;
    }
    // A file with a side that could not be read is its failure line, not a row of made-up 0s.
    std::vector<git::DiffedFile> failed;
    // Failed files are moved out before writing, so the rows and totals count only files whose
    // sides were both read.
    std::erase_if(files, [&failed](git::DiffedFile& file) {
        if (file.failure.empty()) return false;
        failed.push_back(std::move(file));
        return true;
    });
    WriteDiff(files, options, out, toTerminal);
    if (!failed.empty()) std::fflush(out);  // the table first on a terminal
    for (const git::DiffedFile& file : failed) PrintErrorLine(file.failure, '\n');
    // Unreadable files change the exit status only with --strict; otherwise the run exits 0.
    return options.strict && !failed.empty() ? kExitUnreadableFiles : 0;
}

}  // namespace mirrel::cli
