#include "platform/DirectoryListing.h"

#include <memory>

#include "SystemPaths.h"
#include "platform/SystemCalls.h"

namespace mirrel::platform {
namespace {

// A listing in progress. FindFirstFileExW already returns the first entry, which waits here until
// Next asks for it.
struct FindState {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool firstPending = true;
};

bool IsDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::Open(std::string_view pattern) {
    Close();
    if (pattern.empty() || win32::TooLong(pattern)) return false;
    const WideString widePattern = WideFromNarrow(pattern);
    const std::string full = NarrowFromWide(win32::FullPath(widePattern));
    if (win32::TooLong(full)) return false;

    auto state = std::make_unique<FindState>();
    // Basic information leaves out the short 8.3 names, which nothing here needs.
    state->handle = ActiveSystemCalls().findFirstFileEx(widePattern.c_str(), FindExInfoBasic,
                                                        &state->data, FindExSearchNameMatch, nullptr,
                                                        FIND_FIRST_EX_LARGE_FETCH);
    if (state->handle == INVALID_HANDLE_VALUE) return false;
    m_directory = win32::DirectoryPrefix(full);
    m_dir = state.release();
    return true;
}

DirectoryListing::Step DirectoryListing::Next(DirectoryEntry& entry) {
    auto* state = static_cast<FindState*>(m_dir);
    if (state == nullptr) return Step::End;
    for (;;) {
        if (state->firstPending) {
            state->firstPending = false;
        } else if (!ActiveSystemCalls().findNextFile(state->handle, &state->data)) {
            // Any other end than the last entry means entries were lost: the job must not
            // report a complete tree.
            return GetLastError() == ERROR_NO_MORE_FILES ? Step::End : Step::Failed;
        }
        if (IsDots(state->data.cFileName)) continue;
        entry.name = NarrowFromWide(state->data.cFileName);
        entry.path = m_directory;
        entry.path += entry.name;
        // The directory attribute alone decides, whatever else is set (hidden, system, read-only,
        // reparse point): links and junctions to directories are walked.
        entry.kind = (state->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                         ? EntryKind::Directory
                         : EntryKind::File;
        return Step::Entry;
    }
}

void DirectoryListing::Close() {
    if (auto* state = static_cast<FindState*>(m_dir)) {
        ActiveSystemCalls().findClose(state->handle);
        delete state;
        m_dir = nullptr;
    }
}

}  // namespace mirrel::platform
