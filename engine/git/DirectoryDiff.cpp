#include "DirectoryDiff.h"

#include <git2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "GitRepository.h"
#include "engine/lines/LineRule.h"

namespace mirrel::git {
namespace {

namespace fs = std::filesystem;

// The admitted files below `root`, by their path below it ("/" between folders).
bool ListFiles(const std::string& root, const DiffRequest& request,
               std::map<std::string, fs::path>& files, std::string& error) {
    std::error_code code;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, code);
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().native();
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (name == ".git" || it->is_symlink(kind) ||
                (request.excludedFolder && request.excludedFolder(name))) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!it->is_regular_file(kind) || !request.admit(name)) continue;
        files.emplace(fs::relative(path, root, kind).generic_string(), path);
    }
    if (code) {
        error = "'" + root + "' cannot be listed: " + code.message();
        return false;
    }
    return true;
}

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::int64_t Lines(const std::string& bytes) {
    return CountLinesInBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Fills in the line diff of `a` and `b` (either may be empty, for an added or deleted file).
bool Compare(const std::string& a, const std::string& b, DiffedFile& file, std::string& error) {
    git_patch* patch = nullptr;
    if (git_patch_from_buffers(&patch, a.data(), a.size(), nullptr, b.data(), b.size(), nullptr,
                               nullptr) != 0) {
        error = LastError("'" + file.path + "' cannot be compared");
        return false;
    }
    file.binary = (git_patch_get_delta(patch)->flags & GIT_DIFF_FLAG_BINARY) != 0;
    std::size_t added = 0, removed = 0;
    if (!file.binary && git_patch_line_stats(nullptr, &added, &removed, patch) == 0) {
        file.added = static_cast<std::int64_t>(added);
        file.removed = static_cast<std::int64_t>(removed);
    }
    git_patch_free(patch);
    file.linesA = Lines(a);
    file.linesB = Lines(b);
    return true;
}

}  // namespace

bool DiffDirectories(const DiffRequest& request, std::vector<DiffedFile>& files,
                     std::string& error) {
    InitialiseLibrary();
    std::map<std::string, fs::path> inA, inB;
    if (!ListFiles(request.a, request, inA, error) || !ListFiles(request.b, request, inB, error)) {
        return false;
    }
    std::unordered_map<std::string, std::string> deleted;  // bytes -> path, for renames
    std::map<std::string, std::string> deletedBytes;       // path -> bytes
    std::string a, b;
    for (const auto& [path, full] : inA) {
        if (!ReadAll(full, a)) {
            error = "'" + full.native() + "' cannot be read";
            return false;
        }
        const auto other = inB.find(path);
        if (other == inB.end()) {
            deleted.emplace(a, path);
            deletedBytes.emplace(path, std::move(a));
            continue;
        }
        if (!ReadAll(other->second, b)) {
            error = "'" + other->second.native() + "' cannot be read";
            return false;
        }
        if (a == b) continue;
        DiffedFile file;
        file.path = path;
        if (!Compare(a, b, file, error)) return false;
        files.push_back(std::move(file));
    }
    const std::string nothing;
    for (const auto& [path, full] : inB) {
        if (inA.count(path)) continue;
        if (!ReadAll(full, b)) {
            error = "'" + full.native() + "' cannot be read";
            return false;
        }
        DiffedFile file;
        file.path = path;
        file.status = DiffedFile::Status::Added;
        const auto moved = deleted.find(b);
        if (moved != deleted.end()) {
            file.status = DiffedFile::Status::Renamed;
            file.oldPath = moved->second;
            deletedBytes.erase(moved->second);
            deleted.erase(moved);
            file.linesA = file.linesB = Lines(b);
            files.push_back(std::move(file));
            continue;
        }
        if (!Compare(nothing, b, file, error)) return false;
        files.push_back(std::move(file));
    }
    for (const auto& [path, bytes] : deletedBytes) {
        DiffedFile file;
        file.path = path;
        file.status = DiffedFile::Status::Deleted;
        if (!Compare(bytes, nothing, file, error)) return false;
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace mirrel::git
