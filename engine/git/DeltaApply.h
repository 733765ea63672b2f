#pragma once
// A git delta (the copy and insert instructions of a pack's delta entry) applied to its base,
// every size and offset checked against the base and the result's declared size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirrel::git {

// The result size a delta declares; false when its header is damaged or `baseSize` is not the
// base size it declares.
bool DeltaResultSize(const unsigned char* delta, std::size_t deltaSize, std::size_t baseSize,
                     std::uint64_t& resultSize);

// Writes the result into `out`, which holds the declared result size: false when an instruction
// reaches outside the base, the delta or `out`, or the result falls short.
bool ApplyDelta(const unsigned char* base, std::size_t baseSize, const unsigned char* delta,
                std::size_t deltaSize, unsigned char* out, std::size_t outSize);

// The same, applied as the delta arrives in pieces and the result handed on in pieces, so that
// only the base is whole in memory: a large file stored as a delta is never whole twice.
class DeltaStream {
public:
    using Feed = std::function<void(const unsigned char*, std::size_t)>;
    DeltaStream(const unsigned char* base, std::size_t baseSize, const Feed& feed);

    // The next piece of the delta: false once it is found damaged (nothing more is fed then).
    bool Take(const unsigned char* data, std::size_t size);
    // After the last piece: true when the delta ended between instructions with the whole result
    // it declared handed on.
    bool Finish();

private:
    enum class Step { BaseSize, ResultSize, Op, CopyArguments, Insert };
    bool Emit(const unsigned char* data, std::size_t size);
    bool Copy();
    void Flush();

    const unsigned char* m_base;
    std::size_t m_baseSize;
    const Feed& m_feed;
    Step m_step = Step::BaseSize;
    std::uint64_t m_number = 0;  // a size being read, 7 bits a byte
    unsigned m_shift = 0;
    std::uint64_t m_resultSize = 0;
    std::uint64_t m_written = 0;
    unsigned char m_op = 0;
    unsigned m_argumentsLeft = 0;
    unsigned char m_arguments[7] = {};
    unsigned m_argumentCount = 0;
    std::size_t m_insertLeft = 0;
    // The result is handed on in pieces of this size, whatever the instructions' own sizes.
    static constexpr std::size_t kPiece = 64 * 1024;
    std::unique_ptr<unsigned char[]> m_out;
    std::size_t m_outSize = 0;
    bool m_damaged = false;
};

}  // namespace mirrel::git
