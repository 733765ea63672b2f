#pragma once
// How many of a file's lines are code, comment and blank (LineKinds.h tells them apart).

#include <cstdint>

namespace mirrel {

struct LineSplit {
    std::int64_t code = 0;
    std::int64_t comment = 0;
    std::int64_t blank = 0;

    std::int64_t Lines() const { return code + comment + blank; }
    friend bool operator==(const LineSplit&, const LineSplit&) = default;
};

}  // namespace mirrel
