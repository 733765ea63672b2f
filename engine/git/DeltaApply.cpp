#include "DeltaApply.h"

#include <cstring>

namespace mirrel::git {
namespace {

bool ReadSize(const unsigned char*& at, const unsigned char* end, std::uint64_t& size) {
    size = 0;
    unsigned char byte = 0;
    unsigned shift = 0;
    do {
        if (at == end || shift > 63) return false;
        byte = *at++;
        size |= std::uint64_t{byte & 0x7fu} << shift;
        shift += 7;
    } while (byte & 0x80);
    return true;
}

}  // namespace

bool DeltaResultSize(const unsigned char* delta, std::size_t deltaSize, std::size_t baseSize,
                     std::uint64_t& resultSize) {
    const unsigned char* at = delta;
    std::uint64_t declaredBase = 0;
    return ReadSize(at, delta + deltaSize, declaredBase) && declaredBase == baseSize &&
           ReadSize(at, delta + deltaSize, resultSize);
}

bool ApplyDelta(const unsigned char* base, std::size_t baseSize, const unsigned char* delta,
                std::size_t deltaSize, unsigned char* out, std::size_t outSize) {
    const unsigned char* at = delta;
    const unsigned char* end = delta + deltaSize;
    std::uint64_t declaredBase = 0;
    std::uint64_t declaredResult = 0;
    if (!ReadSize(at, end, declaredBase) || !ReadSize(at, end, declaredResult) ||
        declaredBase != baseSize || declaredResult != outSize) {
        return false;
    }
    std::size_t written = 0;
    while (at < end) {
        const unsigned char op = *at++;
        if (op & 0x80) {
            // Copy from the base: the offset's and the size's bytes as the op's bits name them.
            std::uint64_t offset = 0;
            std::uint64_t size = 0;
            for (unsigned bit = 0; bit < 4; ++bit) {
                if (!(op & (1u << bit))) continue;
                if (at == end) return false;
                offset |= std::uint64_t{*at++} << (8 * bit);
            }
            for (unsigned bit = 0; bit < 3; ++bit) {
                if (!(op & (0x10u << bit))) continue;
                if (at == end) return false;
                size |= std::uint64_t{*at++} << (8 * bit);
            }
            if (size == 0) size = 0x10000;
            if (offset > baseSize || size > baseSize - offset || size > outSize - written) {
                return false;
            }
            std::memcpy(out + written, base + offset, static_cast<std::size_t>(size));
            written += static_cast<std::size_t>(size);
        } else if (op != 0) {
            // Insert the next `op` bytes of the delta itself.
            if (op > static_cast<std::size_t>(end - at) || op > outSize - written) return false;
            std::memcpy(out + written, at, op);
            at += op;
            written += op;
        } else {
            return false;  // reserved
        }
    }
    return written == outSize;
}

}  // namespace mirrel::git
