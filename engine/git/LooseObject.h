#pragma once
// A loose object file (objects/xx/yyyy...) read with zlib here rather than by libgit2, whose
// inflate of a truncated object never returns: a damaged file is an error within the bytes it
// holds, and a blob comes out in pieces, never whole in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mirrel::git {

enum class ObjectStatus { Read, Missing, Corrupt, Unreadable, OutOfMemory };

struct ObjectHeader {
    std::string type;  // "blob", "tree", "commit" or "tag"
    std::uint64_t size = 0;
};

// Reads the loose object at `file`: `header` is filled first and handed to `onHeader`, which may
// stop the read (false, e.g. when only the header was wanted: the result is then Read); then the
// content goes to `feed` in pieces. Missing when there is no such file; Corrupt when it does not
// inflate to exactly the size its header gives.
ObjectStatus ReadLooseObject(const std::string& file, ObjectHeader& header,
                             const std::function<bool(const ObjectHeader&)>& onHeader,
                             const std::function<void(const unsigned char*, std::size_t)>& feed);

}  // namespace mirrel::git
