#pragma once
// The file system as a source of entries: patterns are search patterns (SearchPattern.h), entries
// are listed and files read through the platform layer, whose system calls the fault-injection
// tests replace.

#include "DescriptorReserve.h"
#include "EntrySource.h"

namespace mirrel {

class FileSystemSource final : public EntrySource {
public:
    std::unique_ptr<EntryListing> List(const std::string& pattern,
                                       ListingFailure& failure) override;
    std::string PatternFor(const Entry& directory) const override;
    std::optional<FileFailure> Read(const std::string& path, unsigned char* buffer,
                                    std::size_t size, ByteSink& sink) override;

    // Unless descriptors can run short: then the walk holds one listing at a time, as the
    // reserve expects.
    bool ListsOnAnyThread() const override { return !m_reserve.CanRunShort(); }
    void JobBoundary(bool starting) override;
    void Close(std::unique_ptr<EntryListing> listing, bool keepPlace) override;
    void KeepPlace(bool keep) override { m_reserve.KeepPlace(keep); }
    bool PlacesRanOut() const override { return m_reserve.RanOut(); }

private:
    DescriptorReserve m_reserve;
};

}  // namespace mirrel
