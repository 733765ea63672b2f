#pragma once
// The lines of one file entry by the text-mode line rule (LineRule.h), read from a source.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "LineSplit.h"
#include "engine/languages/FileLanguage.h"
#include "engine/progress/CountProgress.h"
#include "engine/progress/FileFailure.h"
#include "engine/walk/EntrySource.h"

namespace mirrel {

// What is counted of each file besides its lines.
class LanguageSelection;

struct CountOptions {
    bool split = false;   // its lines split into code, comment and blank (LineKinds.h)
    int projectType = 0;  // whose comment syntax the split reads
    // Set: each file's language is told (LanguageSplit.h) and its lines split by its syntax.
    const LanguageSelection* languages = nullptr;
};

// The block that one thread reads files through. Each thread that counts has its own, allocated
// before it takes its first file, so that a thread that cannot get one counts nothing instead of
// failing a file half-way.
class ReadBuffer {
public:
    // Large enough that a big file costs few read calls, small enough to stay in the L2 cache.
    static constexpr std::size_t kSize = 128 * 1024;
    // The kernel's copy out of the page cache (page-aligned) ran half as long again into a block
    // that starts a few bytes past a page, where malloc puts a block this size: its stores and
    // the next loads then share their low address bits and stall each other.
    static constexpr std::size_t kAlignment = 4096;
    // False when the memory could not be had.
    bool Allocate();
    unsigned char* Data() const { return m_data.get(); }

private:
    struct Free {
        void operator()(unsigned char* data) const;
    };
    std::unique_ptr<unsigned char[], Free> m_data;
};

// What counting one file gave: its lines, or why it has none. A count that was stopped part-way
// has 0 lines and no failure; the caller knows it stopped the count.
struct SilentCount {
    std::int64_t lines = 0;
    LineSplit split;                     // with CountOptions::split; all zero otherwise
    FileLanguage language;               // with CountOptions::languages
    std::optional<FileFailure> failure;  // set when the file could not be opened or read
};

// The count on the job's thread, pulsing `receiver` after every block and while the source waits;
// when it then asks to stop, reading ends and the result is 0, with no failure. A file that cannot
// be opened or read to its end counts 0, with the failure: lines already read are dropped. Tells
// the receiver nothing else.
SilentCount CountFileLinesPulsing(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                  const CountOptions& options, CountProgressReceiver& receiver);

// Hears when a count waits for the disk (ByteSink::WaitsForDisk).
class DiskWaits {
public:
    virtual void OnDiskWait(bool waiting) = 0;

protected:
    ~DiskWaits() = default;
};

// The same count for a worker thread: `abandon` is looked at after every block and while the
// source waits, so that a large file stops promptly. `waits`, when given, hears of waits for the
// disk.
SilentCount CountFileLinesSilently(EntrySource& source, const std::string& path, ReadBuffer& buffer,
                                   const CountOptions& options, const std::atomic<bool>& abandon,
                                   DiskWaits* waits = nullptr);

// One file of the file system on its own, e.g. for a test: no pulses, a fresh buffer.
SilentCount CountFileLines(const std::string& path, const CountOptions& options = {});

}  // namespace mirrel
