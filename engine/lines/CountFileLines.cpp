/*
 * Counts one file's lines by pushing its blocks through a sink. The source reads the file into the
 * thread's buffer and calls Feed for each block, which runs the line rule and, when options ask, a
 * kind counter or a language split on the same bytes. The three public functions differ only in
 * the keep-going test: a progress receiver, an atomic flag, or always true. A stop marks the sink
 * abandoned, so Count returns an empty result; otherwise Finish totals the counters only when the
 * read did not fail.
 */
#include "CountFileLines.h"

#include <new>
#include <optional>

#include "LineKinds.h"
#include "LineRule.h"
#include "engine/languages/LanguageSplit.h"
#include "engine/walk/FileSystemSource.h"

namespace mirrel {
namespace {

// Feeds the line rule; `keepGoing` is asked after every block and while the source waits.
template <typename KeepGoing>
class LineSink final : public ByteSink {
public:
    LineSink(KeepGoing& keepGoing, const CountOptions& options, std::string_view name,
             DiskWaits* waits)
        : m_keepGoing(keepGoing), m_waits(waits) {
        // Languages win over split: with both set, only the language split runs, and it alone
        // fills the split in Finish.
        if (options.languages) {
            m_language.emplace(name);
        } else if (options.split) {
            m_kinds.emplace(options.projectType);
        }
    }
    bool HearsDiskWaits() const override { return m_waits != nullptr; }
    void WaitsForDisk(bool waiting) override { m_waits->OnDiskWait(waiting); }
    bool Feed(const unsigned char* data, std::size_t size) override {
        const bool more = m_counter.Feed(data, size);
        if (m_kinds) m_kinds->Feed(data, size);  // the same block: it ends where the rule does
        if (m_language) m_language->Feed(data, size);
        // When the rule wants no more bytes, false is returned without asking keepGoing, so a
        // finished count is never marked abandoned.
        if (!more) return false;  // the rest is never read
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
    // The lines, and their split when one was asked for; once, after the last Feed.
    std::int64_t Finish(LineSplit& split, FileLanguage& language) {
        // An abandoned sink gives 0 lines and leaves split and language as the caller passed them.
        if (m_abandoned) return 0;
        m_counter.Finish();
        if (m_kinds) {
            m_kinds->Finish();
            split = m_kinds->Split();
        }
        if (m_language) {
            m_language->Finish();
            split = m_language->Split();
            language = m_language->Language();
        }
        return m_counter.Lines();
    }

private:
    KeepGoing& m_keepGoing;
    DiskWaits* m_waits;
    LineRuleCounter m_counter;
    std::optional<LineKindCounter> m_kinds;
    std::optional<LanguageSplit> m_language;
    bool m_abandoned = false;
};

template <typename KeepGoing>
SilentCount Count(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                  const CountOptions& options, KeepGoing keepGoing, DiskWaits* waits = nullptr) {
    LineSink<KeepGoing> sink(keepGoing, options, source.FileName(path), waits);
    SilentCount result;
    result.failure = source.Read(path, buffer.Data(), ReadBuffer::kSize, sink);
    // Checked before the failure, so a stopped count returns the default SilentCount even when
    // Read also reported a failure.
    if (sink.Abandoned()) return {};  // a wait given up is no failure of the file's
    // Finish runs only after a clean read, so a failed file keeps 0 lines and a zero split.
    if (!result.failure) result.lines = sink.Finish(result.split, result.language);
    return result;
}

}  // namespace

bool ReadBuffer::Allocate() {
    if (!m_data) {
        // Allocates only once; later calls reuse the block. The nothrow form yields null instead
        // of throwing, which the caller sees as false.
        m_data.reset(static_cast<unsigned char*>(
            ::operator new[](kSize, std::align_val_t{kAlignment}, std::nothrow)));
    }
    return m_data != nullptr;
}

void ReadBuffer::Free::operator()(unsigned char* data) const {
    ::operator delete[](data, std::align_val_t{kAlignment});
}

SilentCount CountFileLinesPulsing(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                  const CountOptions& options, CountProgressReceiver& receiver) {
    return Count(source, path, buffer, options, [&receiver] {
        receiver.OnStillCounting();
        return !receiver.StopRequested();  // abandoned: the job ends without a word about this file
    });
}

SilentCount CountFileLinesSilently(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                   const CountOptions& options, const std::atomic<bool>& abandon,
                                   DiskWaits* waits) {
    return Count(
        source, path, buffer, options,
        [&abandon] { return !abandon.load(std::memory_order_relaxed); }, waits);
}

SilentCount CountFileLines(const std::string& path, const CountOptions& options) {
    FileSystemSource source;
    ReadBuffer buffer;
    // Unlike the thread entry points, whose callers check Allocate themselves, a missing buffer
    // here becomes bad_alloc.
    if (!buffer.Allocate()) throw std::bad_alloc();
    return Count(source, path, buffer, options, [] { return true; });
}

}  // namespace mirrel
