/*
 * Compares two folders outside any revision. Both are listed into maps sorted by the path below
 * each root. Files on both sides with differing bytes are line-diffed. Files only in A are held as
 * deleted, keyed both by path and by their exact bytes. A file only in B whose bytes match a held
 * deletion becomes a rename of it, and the deletions left unclaimed are emitted last, in path
 * order.
 */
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
        // Folders named .git are always skipped, whatever the excluded-folder rule says.
        return name == ".git" || (request.excludedFolder && request.excludedFolder(name));
    };
    std::string reason;
    if (!platform::ListFolderFiles(root, skipFolder, request.admit, found, reason)) {
        error = "'" + root + "' cannot be listed: " + reason;
        return false;
    }
    // If two files report the same path below the root, map emplace keeps the first of them.
    for (platform::FolderFile& file : found)
        files.emplace(std::move(file.below), std::move(file.path));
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
    // When two deleted files have identical bytes, emplace keeps the first in path order, so only
    // that one can be claimed by a rename. The other stays deleted.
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
            // The bytes are copied into `deleted` first and only then moved into `deletedBytes`.
            // Reversing these two steps would key `deleted` by an emptied string.
            deleted.emplace(a, path);
            deletedBytes.emplace(path, std::move(a));
            continue;
        }
        if (std::string failure = ReadWorkFile(other->second, b); !failure.empty()) {
            failed(path, std::move(failure));
            continue;
        }
        // Identical bytes on both sides are not reported at all.
        if (a == b) continue;
        DiffedFile file;
        file.path = path;
        if (!CompareSides(a, b, request, file, error)) return false;
        files.push_back(std::move(file));
    }
    const std::string nothing;
    for (const auto& [path, full] : inB) {
        // Files present on both sides were already handled in the first loop.
        if (inA.count(path)) continue;
        if (std::string failure = ReadWorkFile(full, b); !failure.empty()) {
            failed(path, std::move(failure));
            continue;
        }
        DiffedFile file;
        file.path = path;
        file.status = DiffedFile::Status::Added;
        // The match is on exact bytes only. A file that moved and changed by one byte is reported
        // as an added file plus a deleted one.
        const auto moved = deleted.find(b);
        if (moved != deleted.end()) {
            file.status = DiffedFile::Status::Renamed;
            file.oldPath = moved->second;
            // Removing the bytes key means a second added copy of the same content finds no match,
            // and is reported as added.
            deletedBytes.erase(moved->second);
            deleted.erase(moved);
            DiffedFile same;
            // Comparing the bytes with themselves yields their line counts and split while `added`
            // and `removed` stay 0. Both sides then get the same figures.
            if (!CompareSides(b, b, request, same, error)) return false;
            file.linesA = file.linesB = same.linesB;
            file.splitA = file.splitB = same.splitB;
            files.push_back(std::move(file));
            continue;
        }
        // The empty `nothing` string stands for the missing side, so every line of B counts as
        // added.
        if (!CompareSides(nothing, b, request, file, error)) return false;
        files.push_back(std::move(file));
    }
    // Only deletions no rename claimed are still here, in path order, after all the files from B.
    for (const auto& [path, bytes] : deletedBytes) {
        DiffedFile file;
        file.path = path;
        file.status = DiffedFile::Status::Deleted;
        if (!CompareSides(bytes, nothing, request, file, error)) return false;
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace mirrel::git
