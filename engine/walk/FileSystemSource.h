#pragma once
// The file system as a source of entries: patterns are search patterns (SearchPattern.h), entries
// are listed and files read through the platform layer, whose system calls the fault-injection
// tests replace.

#include "DescriptorReserve.h"
#include "EntrySource.h"
#include "platform/FolderHandles.h"

namespace mirrel {

class FileSystemSource final : public EntrySource {
public:
    std::unique_ptr<EntryListing> List(const std::string& pattern,
                                       ListingFailure& failure) override;
    std::string PatternFor(const Entry& directory) const override;
    void PatternInto(const Entry& directory, std::string& pattern) const override;
    std::optional<FileFailure> Read(const std::string& path, unsigned char* buffer,
                                    std::size_t size, ByteSink& sink) override;

    bool ListsOnAnyThread() const override { return true; }
    DescriptorReserve* Descriptors() override { return &m_reserve; }

private:
    DescriptorReserve m_reserve;
    platform::FolderHandles m_folders;  // closed before the reserve's stand-in
};

}  // namespace mirrel
