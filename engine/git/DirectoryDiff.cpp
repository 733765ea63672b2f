#include "DirectoryDiff.h"

#include <git2.h>

#include <map>
#include <unordered_map>

#include "GitRepository.h"
#include "WorkFile.h"
#include "engine/lines/LineRule.h"
#include "platform/FolderFiles.h"

namespace mirrel::git {
namespace {

// The admitted files below `root`, by their path below it ("/" between folders) with the path to
// read.
bool ListFiles(const std::string& root, const DiffRequest& request,
               std::map<std::string, std::string>& files, std::string& error) {
    std::vector<platform::FolderFile> found;
    const auto skipFolder = [&request](std::string_view name) {
        return name == ".git" || (request.excludedFolder && request.excludedFolder(name));
    };
    std::string reason;
    if (!platform::ListFolderFiles(root, skipFolder, request.admit, found, reason)) {
        error = "'" + root + "' cannot be listed: " + reason;
        return false;
    }
    for (platform::FolderFile& file : found)
        files.emplace(std::move(file.below), std::move(file.path));
    return true;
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
    std::map<std::string, std::string> inA, inB;
    if (!ListFiles(request.a, request, inA, error) || !ListFiles(request.b, request, inB, error)) {
        return false;
    }
    // A file that cannot be read on a side is its failure line, and is compared no further.
    const auto failed = [&files](const std::string& path, std::string failure) {
        DiffedFile file;
        file.path = path;
        file.failure = std::move(failure);
        files.push_back(std::move(file));
    };
    std::unordered_map<std::string, std::string> deleted;  // bytes -> path, for renames
    std::map<std::string, std::string> deletedBytes;       // path -> bytes
    std::string a, b;
    for (const auto& [path, full] : inA) {
        if (std::string failure = ReadWorkFile(full, a); !failure.empty()) {
            failed(path, std::move(failure));
            continue;
        }
        const auto other = inB.find(path);
        if (other == inB.end()) {
            deleted.emplace(a, path);
            deletedBytes.emplace(path, std::move(a));
            continue;
        }
        if (std::string failure = ReadWorkFile(other->second, b); !failure.empty()) {
            failed(path, std::move(failure));
            continue;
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
        if (std::string failure = ReadWorkFile(full, b); !failure.empty()) {
            failed(path, std::move(failure));
            continue;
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
