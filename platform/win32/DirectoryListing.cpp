#include "platform/DirectoryListing.h"

#include <memory>

#include "SystemPaths.h"
#include "platform/Paths.h"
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

// Starts listing `pattern`; its first entry waits in the state. Null, with `error` set, on failure.
FindState* StartFind(const std::string& pattern, int& error) {
    auto state = std::make_unique<FindState>();
    // Basic information leaves out the short 8.3 names, which nothing here needs.
    state->handle = ActiveSystemCalls().findFirstFileEx(
        WideFromNarrow(pattern).c_str(), FindExInfoBasic, &state->data, FindExSearchNameMatch,
        nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (state->handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return nullptr;
    }
    return state.release();
}

}  // namespace

DirectoryListing::~DirectoryListing() { Close(); }

bool DirectoryListing::OpenDirectory(const std::string& directory, FolderHandles* /*handles*/) {
    Close();
    const std::string pattern = JoinPath(directory, "*.*");
    m_dir = StartFind(pattern, m_error);
    m_directory = win32::DirectoryPrefix(pattern);
    return m_dir != nullptr;
}

// The system takes the last part of a path as a mask, so a path that names one entry lists that
// entry, under the name the file system keeps for it.
bool DirectoryListing::OpenEntry(const std::string& path) {
    Close();
    m_dir = StartFind(path, m_error);
    m_directory = win32::DirectoryPrefix(path);
    return m_dir != nullptr;
}

DirectoryListing::Step DirectoryListing::Next(DirectoryEntry& entry) {
    auto* state = static_cast<FindState*>(m_dir);
    if (state == nullptr) return Step::End;
    for (;;) {
        if (state->firstPending) {
            state->firstPending = false;
        } else if (!ActiveSystemCalls().findNextFile(state->handle, &state->data)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_MORE_FILES) return Step::End;
            // Entries were lost: the job must not report a complete tree.
            m_error = static_cast<int>(error);
            return Step::Failed;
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

bool DirectoryListing::OutOfDescriptors() const { return m_error == ERROR_TOO_MANY_OPEN_FILES; }

bool DirectoryListing::OutOfMemory() const {
    return m_error == ERROR_NOT_ENOUGH_MEMORY || m_error == ERROR_OUTOFMEMORY;
}

void DirectoryListing::Close() {
    if (auto* state = static_cast<FindState*>(m_dir)) {
        ActiveSystemCalls().findClose(state->handle);
        delete state;
        m_dir = nullptr;
    }
    m_error = 0;
}

}  // namespace mirrel::platform
