/*
 * Holds the parsers of the git options and the two steps that sort out the positional arguments of
 * --diff. TakesPath runs while the command line is read, and FinishGitOptions runs once it is
 * over. InTree shortens a revision's file names to their place below the tree root, which is set
 * when the revision is opened.
 */
#include "GitOptions.h"

#include "Options.h"
#include "platform/FileKinds.h"

namespace mirrel::cli {

const std::string_view kGitUsage =
    "      --rev REV          count the tree of revision REV of the git repository that holds "
    "PATH,\n"
    "                         straight from its objects; files are named REV:path/in/repo\n"
    "      --diff A B         the files that differ between A and B (revisions, or a directory "
    "for\n"
    "                         its working tree): status, lines on each side, lines added and "
    "removed;\n"
    "                         an optional PATH after B limits the comparison to its folder\n"
    "      --gitignore        pass over what git ignores, and the .git folder\n"
    "      --tracked          count only the files in the git index\n"
    "      --show-skipped     name on standard error each entry passed over, and why\n";

bool GitOptions::TakesPath(const std::string& firstPath) {
    // This acts only while --diff has its A and no B yet. ParseOptions calls it on a second PATH,
    // so in --diff A B DIR the earlier B moves here and DIR becomes PATH.
    if (diffFrom.empty() || !diffTo.empty()) return false;
    diffTo = firstPath;
    return true;
}

std::string_view GitOptions::InTree(std::string_view path) const {
    if (treeRoot.empty() || !path.starts_with(treeRoot)) return path;
    if (path.size() == treeRoot.size()) {  // a revision's file counted on its own
        // Equal lengths mean the path is the root itself, and the name after the last '/' or ':'
        // is kept, so "HEAD:src/a.cpp" gives "a.cpp". A name with neither character is kept whole,
        // since npos + 1 is 0.
        return path.substr(path.find_last_of("/:") + 1);
    }
    std::string_view below = path.substr(treeRoot.size());
    // Below "HEAD:" a name follows the colon directly; below "HEAD:src" it follows a '/', which is
    // dropped.
    if (below.front() == '/') below.remove_prefix(1);
    return below;
}

bool SetRevision(Options& options, const std::string& value, std::string& problem) {
    // A value starting with '-' is refused, so "--rev --tracked" is not read as a revision named
    // --tracked.
    if (value.empty() || value.front() == '-') {
        problem = "--rev takes a revision, not '" + value + "'";
        return false;
    }
    if (!options.git.revision.empty()) {
        problem = "--rev is given once: a count reads one revision";
        return false;
    }
    options.git.revision = value;
    return true;
}

bool SetDiffFrom(Options& options, const std::string& value, std::string& problem) {
    if (value.empty()) {
        problem = "--diff takes two sides: --diff A B";
        return false;
    }
    options.git.diffFrom = value;
    return true;
}

bool SetGitignore(Options& options, const std::string&, std::string&) {
    options.git.gitignore = true;
    return true;
}

bool SetTracked(Options& options, const std::string&, std::string&) {
    options.git.tracked = true;
    return true;
}

bool SetShowSkipped(Options& options, const std::string&, std::string&) {
    options.git.showSkipped = true;
    return true;
}

bool FinishGitOptions(GitOptions& git, std::string& path, bool& havePath, std::string& problem) {
    // There is nothing to do without --diff, or when a second PATH has already given B.
    if (git.diffFrom.empty() || !git.diffTo.empty()) return true;
    if (!havePath) {
        problem = "--diff takes two sides: --diff A B";
        return false;
    }
    // With a single PATH that PATH is B, and it is moved here before PATH is chosen again below.
    git.diffTo = path;
    // The folder compared: the directory side's, else the current one.
    path = platform::IsDirectory(git.diffTo)
               ? git.diffTo
               : (platform::IsDirectory(git.diffFrom) ? git.diffFrom : ".");
    havePath = true;
    return true;
}

}  // namespace mirrel::cli
