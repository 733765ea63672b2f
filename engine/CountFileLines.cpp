/*
 * Counts one file's lines through LineSink, which feeds each block from the EntrySource to a
 * LineRuleCounter and asks `keepGoing` after each block and while the source waits. The three
 * entry points differ only in `keepGoing`. The pulsing one asks the receiver, the silent one reads
 * an atomic flag, and CountFileLines always goes on while owning its own source and buffer. A
 * count given up returns an empty result: 0 lines and no failure.
 */
#include "CountFileLines.h"

#include <new>

#include "FileSystemSource.h"
#include "LineRule.h"

namespace mirrel {
namespace {

// Feeds the line rule; `keepGoing` is asked after every block and while the source waits.
template <typename KeepGoing>
class LineSink final : public ByteSink {
public:
    explicit LineSink(KeepGoing& keepGoing) : m_keepGoing(keepGoing) {}
    bool Feed(const unsigned char* data, std::size_t size) override {
        // The counter declining more data ends the read without marking the count abandoned.
        if (!m_counter.Feed(data, size)) return false;  // the rest is never read
        if (m_keepGoing()) return true;
        m_abandoned = true;
        return false;
    }
    bool StillWanted() override {
        if (m_keepGoing()) return true;
        m_abandoned = true;
        return false;
    }
    bool Abandoned() const { return m_abandoned; }
    // An abandoned count gives 0; otherwise the counter is finished before its total is read.
    std::int64_t Lines() {
        if (m_abandoned) return 0;
        m_counter.Finish();
        return m_counter.Lines();
    }

private:
    KeepGoing& m_keepGoing;
    LineRuleCounter m_counter;
    bool m_abandoned = false;
};

template <typename KeepGoing>
SilentCount Count(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                  KeepGoing keepGoing) {
    LineSink<KeepGoing> sink(keepGoing);
    SilentCount result;
    result.failure = source.Read(path, buffer.Data(), ReadBuffer::kSize, sink);
    // An abandoned read is dropped even when the source also returned a failure.
    if (sink.Abandoned()) return {};  // a wait given up is no failure of the file's
    // On failure the lines stay 0, so lines already read are discarded.
    if (!result.failure) result.lines = sink.Lines();
    return result;
}

}  // namespace

bool ReadBuffer::Allocate() {
    // Allocated on the first call and reused after; nothrow makes a failed allocation return
    // false.
    if (!m_data) m_data.reset(new (std::nothrow) unsigned char[kSize]);
    return m_data != nullptr;
}

SilentCount CountFileLinesPulsing(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                  CountProgressReceiver& receiver) {
    // The receiver gets its OnStillCounting pulse before being asked whether to stop.
    return Count(source, path, buffer, [&receiver] {
        receiver.OnStillCounting();
        return !receiver.StopRequested();  // abandoned: the job ends without a word about this file
    });
}

SilentCount CountFileLinesSilently(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                   const std::atomic<bool>& abandon) {
    // A relaxed load is enough, since only the flag's own value is read.
    return Count(source, path, buffer,
                 [&abandon] { return !abandon.load(std::memory_order_relaxed); });
}

SilentCount CountFileLines(const std::string& path) {
    FileSystemSource source;
    ReadBuffer buffer;
    // With no caller to report to, a failed allocation is thrown as bad_alloc.
    if (!buffer.Allocate()) throw std::bad_alloc();
    return Count(source, path, buffer, [] { return true; });
}

}  // namespace mirrel
