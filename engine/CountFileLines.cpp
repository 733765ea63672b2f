#include "CountFileLines.h"

#include <memory>
#include <utility>

#include "LineRule.h"
#include "platform/ReadOnlyFile.h"

namespace mirrel {
namespace {

// Large enough that a big file costs few read calls, small enough to stay in the L2 cache.
constexpr std::size_t kBlockSize = 128 * 1024;

unsigned char* ReadBuffer() {
    static const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
    return buffer.get();
}

// The lines of an open file, or false after a read error (described in `error`).
bool CountOpenFile(platform::ReadOnlyFile& file, std::int64_t& lines,
                   platform::FileException& error, CountProgressReceiver& receiver) {
    unsigned char* const buffer = ReadBuffer();
    LineRuleCounter counter;
    for (bool first = true;; first = false) {
        const ssize_t got = file.Read(buffer, kBlockSize, error);
        if (got < 0) return false;
        if (got == 0) break;
        // A file larger than one block gets a longer read-ahead (it halves the time of a large
        // file read from disk); most source files fit one block and spare the extra call.
        if (first && static_cast<std::size_t>(got) == kBlockSize) file.AdviseSequential();
        if (!counter.Feed(buffer, static_cast<std::size_t>(got))) break;  // the rest is never read
        receiver.OnStillCounting();
        if (receiver.StopRequested()) {
            lines = 0;
            return true;  // abandoned: the job ends without a word about this file
        }
    }
    counter.Finish();
    lines = counter.Lines();
    return true;
}

}  // namespace

std::int64_t CountFileLines(const std::string& strPath, CountProgressReceiver& receiver) {
    platform::FileException error;
    std::int64_t lines = 0;
    {
        platform::ReadOnlyFile file;
        if (file.Open(strPath, error) && CountOpenFile(file, lines, error, receiver)) return lines;
    }  // closed before the user is told
    receiver.OnFileFailure({error.m_cause, error.m_lOsError, std::move(error.m_strFileName)});
    return 0;
}

}  // namespace mirrel
