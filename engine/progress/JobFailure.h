#pragma once
// Why a count job stopped before it had walked its whole tree.

#include <string>

namespace mirrel {

struct JobFailure {
    enum class Reason {
        None,                     // the job did not fail
        NoRoot,                   // no root was stored
        NoProjectType,            // a file was met while the type was below 1
        PathTooLong,              // the pattern, or a path in it, has 260 characters or more
        NoCurrentDirectory,       // a relative root, and the current directory is gone
        CannotList,               // the directory could not be opened (systemError says why)
        ListingBroken,            // the system broke the listing off part-way (systemError says why)
        Stopped,                  // the receiver asked the job to stop
    };
    Reason reason = Reason::None;
    std::string where;    // the directory or entry concerned (a pattern without its "/*")
    int systemError = 0;  // the system's error code, for CannotList and ListingBroken
    std::string detail = {};  // set by a source that knows more than systemError (a git tree)
};

// One line for the user: what could not be listed and why, e.g.
// "/src/a could not be listed: Too many levels of symbolic links". Empty for Reason::None.
std::string JobFailureText(const JobFailure& failure);

}  // namespace mirrel
