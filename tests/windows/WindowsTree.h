#pragma once
// Fixture helpers for the Windows build: a temporary directory tree made through the wide Win32
// calls (paths in Windows form, names in their 8-bit form as the engine holds them) and the order
// in which the system lists a directory. Jobs are run and recorded by tests/support.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/WindowsHeaders.h"
#include "platform/WideText.h"
#include "tests/support/RecordingReceiver.h"

namespace mirrel::testing {

using platform::NarrowFromWide;
using platform::WideFromNarrow;

// A fresh directory under the user's temporary directory, removed with everything below it.
class TempTree {
public:
    TempTree() {
        wchar_t base[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        static unsigned serial = 0;
        const std::wstring stem = std::wstring(base, length) + L"mirrel-test-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-";
        for (;;) {
            const std::wstring candidate = stem + std::to_wstring(++serial);
            if (CreateDirectoryW(candidate.c_str(), nullptr)) {
                m_root = NarrowFromWide(candidate);
                return;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("no temporary tree");
        }
    }
    ~TempTree() {
        std::error_code ignored;
        const std::filesystem::path root(WideFromNarrow(m_root));
        for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }

    // `relative` may use "/"; the result is in Windows form.
    std::string Path(std::string relative) const {
        for (char& c : relative) {
            if (c == '/') c = '\\';
        }
        return m_root + "\\" + relative;
    }
    std::string Dir(const std::string& relative) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(WideFromNarrow(path)));
        return path;
    }
    std::string File(const std::string& relative, const std::string& bytes) const {
        const std::string path = Path(relative);
        const std::filesystem::path wide(WideFromNarrow(path));
        std::filesystem::create_directories(wide.parent_path());
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    }

private:
    std::string m_root;
};

struct Listed {
    std::string name;
    bool directory;
};

// A directory's entries in the order the system lists them ("." and ".." left out).
inline std::vector<Listed> ListingOrder(const std::string& directory) {
    std::vector<Listed> entries;
    WIN32_FIND_DATAW data;
    const std::wstring pattern = WideFromNarrow(directory + "\\*.*");
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back(
            {NarrowFromWide(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

}  // namespace mirrel::testing
