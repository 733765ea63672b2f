#pragma once
// The object database a repository is read through: its packs as libgit2 reads them, its loose
// objects (and those of its alternates) through LooseObject.h, so that a damaged loose object
// fails the call that needed it instead of hanging it, wherever libgit2 reads one (a revision, a
// tree, the trees a diff walks). Blobs, which are most of what is read, come from the packs
// through PackReader.h, on any number of threads at once.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

struct git_repository;
struct git_oid;
struct git_odb;

namespace mirrel::git {

// What went wrong with the last object read on this thread, beyond what libgit2's codes tell.
enum class ObjectProblem { None, Missing, Corrupt, OutOfMemory, Unreadable };

// Gives `repository` the object database above. False with `error` set when its object folder
// cannot be opened.
bool UseCheckedObjects(git_repository* repository, const std::string& gitDirectory,
                       std::string& error);

// How many bytes of delta bases the packs of a database opened from now on keep (PackReader's
// own figure unless set); 0 leaves packed blobs to libgit2, which holds less at once.
void SetDeltaBaseCacheBytes(std::size_t bytes);

// The problem of the last read through that database on this thread; ResetObjectProblem before a
// call that reads.
ObjectProblem LastObjectProblem();
void ResetObjectProblem();
void SetObjectProblem(ObjectProblem problem);

// Reads the blob `id` from `odb` into `feed`: straight from its loose file when it has one, else
// from its pack (PackReader.h: a whole blob in pieces, one made from deltas whole), and what that
// reader leaves to libgit2 whole, under `packLock` (libgit2 shares a pack's caches between all
// handles of a process). The problem when it cannot.
ObjectProblem ReadBlob(git_odb* odb, const git_oid& id,
                       const std::function<void(const unsigned char*, std::size_t)>& feed,
                       std::mutex& packLock);

}  // namespace mirrel::git
