#include "OutputCheck.h"

#include <cerrno>
#include <string>

#include "ErrorLine.h"
#include "platform/SystemErrorText.h"

namespace mirrel::cli {

bool OutputWritten(std::FILE* stream) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    // A write that failed earlier leaves the stream's error flag set, and its cause is gone
    // unless this flush met it again.
    const int cause = flushed ? 0 : errno;
    if (flushed && !std::ferror(stream)) return true;
    std::string message = "cannot write the output";
    if (cause != 0) message += ": " + platform::RuntimeErrorText(cause);
    PrintErrorLine(message, '\n');
    return false;
}

}  // namespace mirrel::cli
