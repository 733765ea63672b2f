/*
 * Turns a file failure into the one message a user sees. MessageTemplate maps each cause to an
 * English template in which "%1" stands for the path, and FailureMessage fills in that path, or
 * "an unnamed file" when the path is empty. A failure that carries its own reason text skips the
 * template and reads "path: reason" instead. Either path cuts the text to kMaxMessageChars display
 * characters.
 */
#include "FileFailure.h"

#include "platform/Paths.h"

namespace mirrel {

std::string_view MessageTemplate(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::none: return "No error occurred.";
        case FileErrorCause::genericException: return "An unknown error occurred while accessing %1.";
        case FileErrorCause::fileNotFound: return "%1 was not found.";
        case FileErrorCause::badPath: return "%1 contains an incorrect path.";
        case FileErrorCause::tooManyOpenFiles:
            return "Could not open %1 because there are too many open files.";
        case FileErrorCause::accessDenied: return "Access to %1 was denied.";
        case FileErrorCause::invalidFile: return "An incorrect file handle was associated with %1.";
        case FileErrorCause::removeCurrentDir:
            return "Could not remove %1 because it is the current directory.";
        case FileErrorCause::directoryFull: return "Could not create %1 because the directory is full.";
        case FileErrorCause::badSeek: return "Seek failed on %1";
        case FileErrorCause::hardIO: return "Encountered a hardware I/O error while accessing %1.";
        case FileErrorCause::sharingViolation:
            return "Encountered a sharing violation while accessing %1.";
        case FileErrorCause::lockViolation:
            return "Encountered a locking violation while accessing %1.";
        case FileErrorCause::diskFull: return "Disk full while accessing %1.";
        case FileErrorCause::endOfFile: return "Attempted to access %1 past its end.";
    }
    // A cause value outside the listed enumerators falls out of the switch and gets the generic
    // message.
    return "An unknown error occurred while accessing %1.";
}

std::string FailureMessage(const FileFailure& failure) {
    const std::string_view name =
        failure.path.empty() ? std::string_view("an unnamed file") : std::string_view(failure.path);
    std::string message;
    if (!failure.reason.empty()) {
        message.append(name).append(": ").append(failure.reason);
        // Keeps as many leading bytes as the cut text holds, so a long reason is shortened at its
        // end and the path stays in front.
        message.resize(platform::CutToDisplayLength(message, kMaxMessageChars).size());
        return message;
    }
    const std::string_view pattern = MessageTemplate(failure.cause);
    const std::size_t at = pattern.find("%1");
    // Only the first "%1" is replaced. A template without one, such as the one for
    // FileErrorCause::none, is used as it stands.
    if (at == std::string_view::npos) {
        message = pattern;
    } else {
        // Skips the two characters of "%1". For fileNotFound and the path "/a/b.c" this gives
        // "/a/b.c was not found."
        message.append(pattern.substr(0, at)).append(name).append(pattern.substr(at + 2));
    }
    message.resize(platform::CutToDisplayLength(message, kMaxMessageChars).size());
    return message;
}

}  // namespace mirrel
