/*
 * Builds a libgit2 object database in which each objects folder, and each alternate it names, gets
 * two backends: a custom loose backend that inflates through ReadLooseObject, and libgit2's pack
 * backend. The custom backend leaves existence checks, prefix lookup and listing to libgit2's own
 * loose backend, held as its finder. It records a thread-local problem whenever a read fails.
 * ReadBlob does not use the backends' read callbacks: it tries each custom backend's loose file,
 * then its PackReader, and only then libgit2, under a lock the caller gives. The size of the delta
 * base cache is read from a global each time a folder is added.
 */
#include "ObjectStore.h"

#include <git2.h>
#include <git2/sys/odb_backend.h>
#include <git2/sys/repository.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "LooseObject.h"
#include "PackReader.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"

namespace mirrel::git {

namespace {
// Read only when a folder is added, so a new value applies to databases opened afterwards; relaxed
// order suffices because only this one value is exchanged.
std::atomic<std::size_t> g_deltaBaseCacheBytes{PackReader::kCacheBytes};
}  // namespace

void SetDeltaBaseCacheBytes(std::size_t bytes) {
    g_deltaBaseCacheBytes.store(bytes, std::memory_order_relaxed);
}
namespace {

// Kept per thread because reads on several threads at once each need their own last problem; Fail
// sets it, and ReadBlob clears it at its start.
thread_local ObjectProblem t_problem = ObjectProblem::None;

// Loose objects read through LooseObject.h; libgit2's own loose backend only finds them (it
// never inflates to find) and lists them.
struct CheckedLoose {
    // Must stay the first member: libgit2 hands the callbacks a git_odb_backend pointer, which
    // they reinterpret as the whole CheckedLoose.
    git_odb_backend parent;
    git_odb_backend* finder = nullptr;  // libgit2's loose backend of the same folder
    std::string folder;                 // ".../objects/"
    std::unique_ptr<PackReader> packs;  // the blobs of the folder's packs, read on any thread
};

// Git's loose layout: the first two hex digits of the id name the subfolder and the remaining
// digits the file inside it.
std::string FileOf(const CheckedLoose& backend, const git_oid* id) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, id);
    return backend.folder + std::string(hex, 2) + "/" + std::string(hex + 2);
}

git_object_t TypeOf(const std::string& type) { return git_object_string2type(type.c_str()); }

// The thread-local problem is recorded before returning, so whoever called into libgit2 can learn
// the cause after the call fails.
int Fail(ObjectProblem problem, const git_oid* id) {
    t_problem = problem;
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, id);
    const std::string what = std::string("object ") + hex;
    switch (problem) {
        case ObjectProblem::OutOfMemory:
            git_error_set_oom();
            return -1;
        case ObjectProblem::Corrupt:
            git_error_set_str(GIT_ERROR_ODB, (what + " is corrupt").c_str());
            return -1;
        case ObjectProblem::Unreadable:
            git_error_set_str(GIT_ERROR_OS, (what + " cannot be read").c_str());
            return -1;
        default:
            return GIT_ENOTFOUND;  // the next backend (a pack) may have it
    }
}

// The final return covers a value outside the enum, which counts as Corrupt.
ObjectProblem ProblemOf(ObjectStatus status) {
    switch (status) {
        case ObjectStatus::Read:
            return ObjectProblem::None;
        case ObjectStatus::Missing:
            return ObjectProblem::Missing;
        case ObjectStatus::Corrupt:
            return ObjectProblem::Corrupt;
        case ObjectStatus::OutOfMemory:
            return ObjectProblem::OutOfMemory;
        case ObjectStatus::Unreadable:
            return ObjectProblem::Unreadable;
    }
    return ObjectProblem::Corrupt;
}

// libgit2's read callback: once the header gives the size, the buffer is allocated through
// git_odb_backend_data_alloc with one extra byte for a terminating NUL, and each inflated piece is
// copied into it at the running offset.
int Read(void** data, std::size_t* size, git_object_t* type, git_odb_backend* base,
         const git_oid* id) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    ObjectHeader header;
    unsigned char* buffer = nullptr;
    std::size_t filled = 0;
    bool noRoom = false;
    const ObjectStatus status = ReadLooseObject(
        FileOf(backend, id), header,
        [&](const ObjectHeader& read) {
            // A size of SIZE_MAX or more leaves no room in size_t for the extra NUL byte; setting
            // noRoom and returning false stops the read, which is then reported as OutOfMemory.
            if (read.size >= SIZE_MAX) return !(noRoom = true);
            buffer = static_cast<unsigned char*>(
                git_odb_backend_data_alloc(base, static_cast<std::size_t>(read.size) + 1));
            noRoom = buffer == nullptr;
            return !noRoom;
        },
        [&](const unsigned char* bytes, std::size_t count) {
            // ReadLooseObject reports Corrupt before feeding bytes beyond the header's size, so
            // filled + count stays within the read.size + 1 bytes allocated.
            std::memcpy(buffer + filled, bytes, count);
            filled += count;
        });
    // noRoom is tested besides status because a stop from onHeader still yields Read.
    if (status != ObjectStatus::Read || noRoom) {
        if (buffer != nullptr) git_odb_backend_data_free(base, buffer);
        return Fail(noRoom ? ObjectProblem::OutOfMemory : ProblemOf(status), id);
    }
    buffer[filled] = 0;
    *data = buffer;
    *size = filled;
    *type = TypeOf(header.type);
    return 0;
}

// onHeader always returns false, so the read ends right after the header and the content is never
// inflated.
int ReadHeader(std::size_t* size, git_object_t* type, git_odb_backend* base, const git_oid* id) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    ObjectHeader header;
    bool seen = false;
    const ObjectStatus status = ReadLooseObject(
        FileOf(backend, id), header, [&](const ObjectHeader&) { return !(seen = true); }, {});
    if (status != ObjectStatus::Read || !seen) {
        return Fail(seen ? ProblemOf(status) : ObjectProblem::Corrupt, id);
    }
    *size = static_cast<std::size_t>(header.size);
    *type = TypeOf(header.type);
    return 0;
}

// The finder expands the short id to a full one, which Read then loads from its file; a not-found
// or ambiguous result from the finder is returned unchanged.
int ReadPrefix(git_oid* full, void** data, std::size_t* size, git_object_t* type,
               git_odb_backend* base, const git_oid* id, std::size_t length) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    const int found = backend.finder->exists_prefix(full, backend.finder, id, length);
    if (found != 0) return found;
    return Read(data, size, type, base, full);
}

// Existence comes from the finder alone, so a damaged loose file still counts as present here and
// fails only when it is read.
int Exists(git_odb_backend* base, const git_oid* id) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    return backend.finder->exists(backend.finder, id);
}

int ExistsPrefix(git_oid* full, git_odb_backend* base, const git_oid* id, std::size_t length) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    return backend.finder->exists_prefix(full, backend.finder, id, length);
}

int Foreach(git_odb_backend* base, git_odb_foreach_cb callback, void* payload) {
    auto& backend = *reinterpret_cast<CheckedLoose*>(base);
    return backend.finder->foreach (backend.finder, callback, payload);
}

// Releases the wrapped finder together with the wrapper, so any path that owns a CheckedLoose
// frees both through this one function.
void Free(git_odb_backend* base) {
    auto* backend = reinterpret_cast<CheckedLoose*>(base);
    backend->finder->free(backend->finder);
    delete backend;
}

// An alternate's folder given from the root: "/...", on Windows also "C:/..." or "\\server\...".
bool IsAbsolute(const std::string& path) {
#ifdef _WIN32
    if (path.size() > 1 && path[1] == ':') return true;
#endif
    return platform::IsPathSeparator(path.front());
}

// Adds the loose objects and the packs of `folder` (".../objects"), and of its alternates up
// to the depth git goes.
bool AddFolder(git_odb* odb, const std::string& folder, int depth, std::string& error) {
    // The -1 and zeros take libgit2's default compression level and file modes, without fsync;
    // this backend only finds and lists objects here.
    git_odb_backend* finder = nullptr;
    if (git_odb_backend_loose(&finder, folder.c_str(), -1, 0, 0, 0) != 0) {
        error = "the objects of the repository cannot be read";
        return false;
    }
    // A failed allocation is reported through error, and the finder is freed here because nothing
    // owns it yet.
    auto* loose = new (std::nothrow) CheckedLoose;
    if (loose == nullptr) {
        finder->free(finder);
        error = "out of memory";
        return false;
    }
    // Sets the version libgit2 checks before the callbacks below are filled in.
    git_odb_init_backend(&loose->parent, GIT_ODB_BACKEND_VERSION);
    loose->finder = finder;
    loose->folder = folder + "/";
    // Without room for delta bases, packed blobs are left to libgit2, which holds less at once.
    if (const std::size_t cache = g_deltaBaseCacheBytes.load(std::memory_order_relaxed);
        cache > 0) {
        loose->packs = std::make_unique<PackReader>(folder + "/pack", cache);
    }
    loose->parent.read = Read;
    loose->parent.read_header = ReadHeader;
    loose->parent.read_prefix = ReadPrefix;
    loose->parent.exists = Exists;
    loose->parent.exists_prefix = ExistsPrefix;
    loose->parent.foreach = Foreach;
    loose->parent.free = Free;
    git_odb_backend* packs = nullptr;
    if (git_odb_backend_pack(&packs, folder.c_str()) != 0) {
        // Free releases both the wrapper and the finder it now owns.
        Free(&loose->parent);
        error = "the packs of the repository cannot be read";
        return false;
    }
    // libgit2's own order: packs before loose objects, a repository's before its alternates'.
    const auto add = depth == 0 ? git_odb_add_backend : git_odb_add_alternate;
    // Once it is added, the odb owns the loose backend; when adding fails it was not taken, so it
    // is freed here along with the packs.
    if (add(odb, &loose->parent, 1) != 0) {
        Free(&loose->parent);
        packs->free(packs);
        error = "the objects of the repository cannot be read";
        return false;
    }
    // Only the packs are freed on this failure: the loose backend already belongs to the odb and
    // is released with it.
    if (add(odb, packs, 2) != 0) {
        packs->free(packs);
        error = "the objects of the repository cannot be read";
        return false;
    }
    // Returning success at depth 5 bounds any chain of alternates, including one that loops back
    // to an earlier folder.
    if (depth >= 5) return true;
    std::string alternates;
    // A missing or unreadable alternates file means there are no alternates.
    if (!platform::ReadWholeFile(folder + "/info/alternates", alternates)) return true;
    std::size_t start = 0;
    // One path per line: a CR before the LF is dropped, blank lines and lines starting with # are
    // skipped, and a relative path such as "../../other/objects" is joined to this folder as
    // folder + "/../../other/objects".
    while (start < alternates.size()) {
        std::size_t end = alternates.find('\n', start);
        if (end == std::string::npos) end = alternates.size();
        std::string line = alternates.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!IsAbsolute(line)) line = folder + "/" + line;
        // An alternate that cannot be opened fails the whole database.
        if (!AddFolder(odb, line, depth + 1, error)) return false;
    }
    return true;
}

}  // namespace

// A trailing slash on gitDirectory is dropped so the path gets one separator, as ".git/" gives
// ".git/objects". The repository keeps its old database when any folder fails.
bool UseCheckedObjects(git_repository* repository, const std::string& gitDirectory,
                       std::string& error) {
    git_odb* odb = nullptr;
    if (git_odb_new(&odb) != 0) {
        error = "out of memory";
        return false;
    }
    std::string objects = gitDirectory;
    if (!objects.empty() && objects.back() == '/') objects.pop_back();
    objects += "/objects";
    const bool added = AddFolder(odb, objects, 0, error);
    if (added) git_repository_set_odb(repository, odb);
    // On failure this also releases every backend already added to the odb.
    git_odb_free(odb);  // the repository holds it now
    return added;
}

ObjectProblem LastObjectProblem() { return t_problem; }
void ResetObjectProblem() { t_problem = ObjectProblem::None; }
void SetObjectProblem(ObjectProblem problem) { t_problem = problem; }

ObjectProblem ReadBlob(git_odb* odb, const git_oid& id,
                       const std::function<void(const unsigned char*, std::size_t)>& feed,
                       std::mutex& packLock) {
    // Cleared first, so a problem read after libgit2's call below belongs to this blob alone.
    ResetObjectProblem();
    // A loose blob streams from its file; a packed one comes whole from libgit2.
    for (std::size_t i = 0; i < git_odb_num_backends(odb); ++i) {
        git_odb_backend* backend = nullptr;
        // Only the loose backends built here are recognised, by their free callback; libgit2's
        // pack backends are skipped.
        if (git_odb_get_backend(&backend, odb, i) != 0 || backend->free != Free) continue;
        ObjectHeader header;
        const ObjectStatus status = ReadLooseObject(
            FileOf(*reinterpret_cast<CheckedLoose*>(backend), &id), header,
            [](const ObjectHeader& read) { return read.type == "blob"; }, feed);
        // Missing moves on to the next folder's loose backend; any other outcome, success or
        // failure, ends the search.
        if (status == ObjectStatus::Missing) continue;
        if (status == ObjectStatus::Read && header.type != "blob") return ObjectProblem::Corrupt;
        return ProblemOf(status);
    }
    // Then the packs, each thread on its own; what this reader leaves is libgit2's.
    bool leftToLibgit2 = false;
    // Each folder's PackReader is tried in turn until one reads the blob, fails, or hands it to
    // libgit2; a folder without a reader counts as NotHere.
    for (std::size_t i = 0; i < git_odb_num_backends(odb) && !leftToLibgit2; ++i) {
        git_odb_backend* backend = nullptr;
        if (git_odb_get_backend(&backend, odb, i) != 0 || backend->free != Free) continue;
        PackReader* packs = reinterpret_cast<CheckedLoose*>(backend)->packs.get();
        switch (packs != nullptr ? packs->ReadBlob(id.id, feed) : PackRead::NotHere) {
            case PackRead::Read:
                return ObjectProblem::None;
            case PackRead::Corrupt:
                return ObjectProblem::Corrupt;
            case PackRead::OutOfMemory:
                return ObjectProblem::OutOfMemory;
            case PackRead::Unhandled:
                leftToLibgit2 = true;
                break;
            case PackRead::NotHere:
                break;
        }
    }
    // What follows goes through libgit2's pack caches, which are shared across handles, so the
    // caller's lock serialises it.
    std::lock_guard lock(packLock);
    git_odb_object* object = nullptr;
    const int read = git_odb_read(&object, odb, &id);
    if (read != 0) {
        // A problem the custom loose backend recorded during git_odb_read tells the cause more
        // precisely than libgit2's return code.
        if (LastObjectProblem() != ObjectProblem::None) return LastObjectProblem();
        if (read == GIT_ENOTFOUND) return ObjectProblem::Missing;
        const git_error* error = git_error_last();
        if (error != nullptr && error->klass == GIT_ERROR_NOMEMORY) {
            return ObjectProblem::OutOfMemory;
        }
        return ObjectProblem::Corrupt;
    }
    const std::size_t size = git_odb_object_size(object);
    // The object's data is freed right after, so feed must copy what it keeps; an empty blob never
    // calls feed.
    if (size > 0) feed(static_cast<const unsigned char*>(git_odb_object_data(object)), size);
    git_odb_object_free(object);
    return ObjectProblem::None;
}

}  // namespace mirrel::git
