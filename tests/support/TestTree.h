#pragma once
// Fixture helpers: a temporary directory tree made at test time, a receiver that records every
// report, and a capture of the messages the user would be shown.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/CountProgress.h"
#include "engine/MessageBox.h"

namespace mirrel::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with everything below it at the end.
class TempTree {
public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mirrel-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~TempTree() {
        // Give back permissions a test took away, so that everything can be removed.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_root, std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                ::chmod(it->path().c_str(), 0700);
            }
        }
        ::chmod(m_root.c_str(), 0700);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

    std::string Dir(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
        return Path(relative);
    }
    std::string File(const std::string& relative, const std::string& bytes) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::string m_root;
};

// The names of a directory's entries in the order the file system lists them ("." and ".." left out).
inline std::vector<std::string> ListingOrder(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

struct Report {
    std::string text;
    std::int64_t total;
    bool operator==(const Report&) const = default;
};

class RecordingReceiver final : public CountProgressReceiver {
public:
    void OnCountProgress(const std::string& text, std::int64_t total) override {
        reports.push_back({text, total});
    }
    std::vector<Report> reports;
};

// Captures ShowMessageBox while alive, instead of writing to standard error.
class MessageCapture {
public:
    MessageCapture() {
        m_previous = SetMessageBoxHandler([this](std::string_view text) { messages.emplace_back(text); });
    }
    ~MessageCapture() { SetMessageBoxHandler(std::move(m_previous)); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> messages;

private:
    MessageBoxHandler m_previous;
};

}  // namespace mirrel::testing
