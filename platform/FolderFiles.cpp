#include "platform/FolderFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/SystemErrorText.h"

namespace mirrel::platform {
namespace {

namespace fs = std::filesystem;

// Names are UTF-8 in their 8-bit form everywhere in Mirrel; the library's paths take them as
// such (on Linux byte for byte).
fs::path PathOf(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const std::u8string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

bool ListFolderFiles(const std::string& folder,
                     const std::function<bool(std::string_view name)>& skipFolder,
                     const std::function<bool(std::string_view name)>& keepFile,
                     std::vector<FolderFile>& files, std::string& error) {
    const fs::path root = PathOf(folder);
    std::error_code code;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, code);
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const fs::path& path = it->path();
        const std::string name = TextOf(path.filename().u8string());
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (it->is_symlink(kind) || skipFolder(name)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(kind) || !keepFile(name)) continue;
        // Named by where it stands: a link is not replaced by what it points to.
        files.push_back(
            {TextOf(path.lexically_relative(root).generic_u8string()), TextOf(path.u8string())});
    }
    if (code) {
        error = SystemErrorText(code.value());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in.is_open()) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace mirrel::platform
