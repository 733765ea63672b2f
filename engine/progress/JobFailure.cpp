/*
 * Builds the single line a user reads about a job that did not complete, from its reason. The
 * listing failures name failure.where and add the system's text for systemError.
 */
#include "JobFailure.h"

#include "platform/SystemErrorText.h"

namespace mirrel {

std::string JobFailureText(const JobFailure& failure) {
    using Reason = JobFailure::Reason;
    switch (failure.reason) {
        case Reason::None: return {};
        case Reason::NoRoot: return "no directory was chosen";
        case Reason::NoProjectType: return "no project type was chosen";
        case Reason::PathTooLong:
            return failure.where + " could not be listed: the path has 260 characters or more";
        case Reason::NoCurrentDirectory:
            return failure.where + " could not be listed: it is relative and the current directory no longer exists";
        case Reason::CannotList:
            // A source's own detail, such as one from a git tree, is preferred over the system's
            // text for the error code.
            if (!failure.detail.empty()) return failure.where + " could not be listed: " + failure.detail;
            return failure.where + " could not be listed: " + platform::SystemErrorText(failure.systemError);
        case Reason::Stopped: return "the count was stopped";
        case Reason::ListingBroken:
            return "the listing of " + failure.where + " broke off: " + platform::SystemErrorText(failure.systemError);
    }
    // Reached only with a reason outside the enumerators, which then gets empty text, as None
    // does.
    return {};
}

}  // namespace mirrel
