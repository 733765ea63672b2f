#include "FileSystemSource.h"

#include <utility>

#include "SearchPattern.h"
#include "platform/Paths.h"
#include "platform/ReadOnlyFile.h"

namespace mirrel {
namespace {

class FileSystemListing final : public EntryListing {
public:
    explicit FileSystemListing(ListTarget target) : m_target(std::move(target)) {}

    bool Open(platform::FolderHandles* folders) {
        return m_target.kind == ListTarget::Kind::AllEntries
                   ? m_listing.OpenDirectory(m_target.path, folders)
                   : m_listing.OpenEntry(m_target.path);
    }
    const platform::DirectoryListing& Listing() const { return m_listing; }
    const std::string& Where() const { return m_target.path; }

    Step Next(Entry& entry, JobFailure& failure) override {
        switch (m_listing.Next(entry)) {
            case platform::DirectoryListing::Step::Entry:
                return Step::Entry;
            case platform::DirectoryListing::Step::End:
                return Step::End;
            case platform::DirectoryListing::Step::Failed:
                break;
        }
        failure = {JobFailure::Reason::ListingBroken, m_target.path, m_listing.Error()};
        return Step::Failed;
    }

private:
    ListTarget m_target;
    platform::DirectoryListing m_listing;
};

}  // namespace

std::unique_ptr<EntryListing> FileSystemSource::List(const std::string& pattern,
                                                     ListingFailure& failure) {
    ListTarget target;
    if (!SplitPattern(pattern, target, failure.failure)) return nullptr;
    // A directory's listing holds a descriptor while it is open; a bare path's is read at once.
    const bool holdsPlace = target.kind == ListTarget::Kind::AllEntries;
    auto listing = std::make_unique<FileSystemListing>(std::move(target));
    // Folders held open for their subfolders' opens take descriptors of their own: only where
    // descriptors cannot run short.
    platform::FolderHandles* const folders = m_reserve.CanRunShort() ? nullptr : &m_folders;
    if (m_reserve.OpenListing([&] { return listing->Open(folders); }, holdsPlace)) return listing;
    failure.failure = {JobFailure::Reason::CannotList, listing->Where(),
                       listing->Listing().Error()};
    failure.tooManyOpen = listing->Listing().OutOfDescriptors();
    failure.outOfMemory = listing->Listing().OutOfMemory();
    return nullptr;
}

std::string FileSystemSource::PatternFor(const Entry& directory) const {
    return PatternForDirectory(directory.path);
}

void FileSystemSource::PatternInto(const Entry& directory, std::string& pattern) const {
    pattern.reserve(directory.path.size() + platform::kAllEntriesSuffix.size());  // one allocation
    pattern.assign(directory.path).append(platform::kAllEntriesSuffix);
}

std::optional<FileFailure> FileSystemSource::Read(const std::string& path, unsigned char* buffer,
                                                  std::size_t size, ByteSink& sink) {
    FileFailure failure;
    platform::ReadOnlyFile file;
    if (sink.HearsDiskWaits()) {
        file.TellDiskWaits(
            [](void* context, bool waiting) {
                static_cast<ByteSink*>(context)->WaitsForDisk(waiting);
            },
            &sink);
    }
    if (!m_reserve.OpenFile(
            [&] { return file.Open(path, failure, [&sink] { return sink.StillWanted(); }); })) {
        return failure;
    }
    for (bool first = true;; first = false) {
        const ssize_t got = file.Read(buffer, size, failure);
        if (got < 0) {
            file.Close();  // closed before anybody is told
            return failure;
        }
        if (got == 0) return std::nullopt;
        // A file larger than one block gets a longer read-ahead (it halves the time of a large
        // file read from disk); most source files fit one block and spare the extra call.
        if (first && static_cast<std::size_t>(got) == size) file.AdviseSequential();
        if (!sink.Feed(buffer, static_cast<std::size_t>(got))) return std::nullopt;
    }
}

}  // namespace mirrel
