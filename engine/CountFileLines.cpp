#include "CountFileLines.h"

#include <memory>
#include <utility>

#include "LineRule.h"
#include "platform/ReadOnlyFile.h"

namespace mirrel {
namespace {

// Large enough that a big file costs few read calls, small enough to stay in the L2 cache.
constexpr std::size_t kBlockSize = 128 * 1024;

// One per thread: the walk's thread and each worker read files at the same time.
unsigned char* ReadBuffer() {
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
    return buffer.get();
}

// The lines of an open file, or false after a read error (described in `error`). `keepGoing` is
// asked after every block; when it says no, reading ends and the lines are 0.
template <typename KeepGoing>
bool CountOpenFile(platform::ReadOnlyFile& file, std::int64_t& lines,
                   platform::FileException& error, KeepGoing&& keepGoing) {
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
        if (!keepGoing()) {
            lines = 0;
            return true;
        }
    }
    counter.Finish();
    lines = counter.Lines();
    return true;
}

template <typename KeepGoing>
SilentCount Count(const std::string& strPath, KeepGoing&& keepGoing) {
    platform::FileException error;
    SilentCount result;
    {
        platform::ReadOnlyFile file;
        if (file.Open(strPath, error) &&
            CountOpenFile(file, result.lines, error, keepGoing)) {
            return result;
        }
    }  // closed before anybody is told
    result.failure = FileFailure{error.m_cause, error.m_lOsError, std::move(error.m_strFileName)};
    return result;
}

}  // namespace

SilentCount CountFileLinesPulsing(const std::string& strPath, CountProgressReceiver& receiver) {
    return Count(strPath, [&receiver] {
        receiver.OnStillCounting();
        return !receiver.StopRequested();  // abandoned: the job ends without a word about this file
    });
}

std::int64_t CountFileLines(const std::string& strPath, CountProgressReceiver& receiver) {
    SilentCount result = CountFileLinesPulsing(strPath, receiver);
    if (result.failure) receiver.OnFileFailure(*result.failure);
    return result.lines;
}

SilentCount CountFileLinesSilently(const std::string& strPath, const std::atomic<bool>& abandon) {
    return Count(strPath, [&abandon] { return !abandon.load(std::memory_order_relaxed); });
}

}  // namespace mirrel
