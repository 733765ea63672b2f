#pragma once
// Object ids as keys of hash tables: an id is already a hash, so its first bytes are the key's.

#include <git2.h>

#include <cstddef>

namespace mirrel::git {

struct OidHash {
    std::size_t operator()(const git_oid& id) const {
        std::size_t hash = 0;
        for (std::size_t i = 0; i < sizeof hash; ++i) hash = hash << 8 | id.id[i];
        return hash;
    }
};

struct OidEqual {
    bool operator()(const git_oid& a, const git_oid& b) const { return git_oid_equal(&a, &b); }
};

}  // namespace mirrel::git
