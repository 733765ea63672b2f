/*
 * Rebuilds a result from a base and a delta. The delta opens with two variable-length sizes, base
 * then result, followed by ops. An op with its high bit set copies a range of the base, and its
 * low bits select which offset and size bytes follow. A nonzero op below 0x80 inserts that many
 * literal bytes, and a zero op is rejected. ApplyDelta decodes a whole delta into a buffer the
 * caller sized through DeltaResultSize. DeltaStream decodes the same format across any split of
 * Take calls, passes output to the feed in kPiece-byte pieces, and Finish checks the end.
 */
#include "DeltaApply.h"

#include <algorithm>
#include <cstring>

namespace mirrel::git {
namespace {

// Seven bits per byte, low group first, while the high bit says another byte follows. Bytes 0x91
// 0x02 give 0x11 | 2 << 7 = 273. Running out of input, or needing more than ten bytes, fails.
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
    // The result size is read only after the declared base size matches baseSize.
    return ReadSize(at, delta + deltaSize, declaredBase) && declaredBase == baseSize &&
           ReadSize(at, delta + deltaSize, resultSize);
}

bool ApplyDelta(const unsigned char* base, std::size_t baseSize, const unsigned char* delta,
                std::size_t deltaSize, unsigned char* out, std::size_t outSize) {
    const unsigned char* at = delta;
    const unsigned char* end = delta + deltaSize;
    std::uint64_t declaredBase = 0;
    std::uint64_t declaredResult = 0;
    // Both declared sizes must match the caller's, so out must be exactly the result's size.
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
            // Op 0x91 has bit 0 and bit 4 set, so one offset byte follows and then one low size
            // byte.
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
            // A size that comes out as zero, with or without size bytes, means 0x10000 bytes.
            if (size == 0) size = 0x10000;
            // Written as subtractions so offset plus size cannot overflow. Checking offset >
            // baseSize first keeps baseSize - offset from wrapping.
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
    // A delta that ends before the output is full fails.
    return written == outSize;
}

// m_out holds at most one piece; the feed receives each piece once it fills.
DeltaStream::DeltaStream(const unsigned char* base, std::size_t baseSize, const Feed& feed)
    : m_base(base), m_baseSize(baseSize), m_feed(feed), m_out(new unsigned char[kPiece]) {}

// Header, argument and insert state lives in members, so a size, a copy's arguments or an inserted
// run may straddle calls. Once damaged, every later call returns false.
bool DeltaStream::Take(const unsigned char* data, std::size_t size) {
    const unsigned char* at = data;
    const unsigned char* const end = data + size;
    while (!m_damaged && at < end) {
        switch (m_step) {
            case Step::BaseSize:
            case Step::ResultSize: {
                // The comma expression marks the stream damaged and returns false in one
                // statement.
                if (m_shift > 63) return m_damaged = true, false;
                const unsigned char byte = *at++;
                m_number |= std::uint64_t{byte & 0x7fu} << m_shift;
                m_shift += 7;
                if (byte & 0x80) break;
                if (m_step == Step::BaseSize) {
                    if (m_number != m_baseSize) return m_damaged = true, false;
                    m_step = Step::ResultSize;
                } else {
                    m_resultSize = m_number;
                    m_step = Step::Op;
                }
                m_number = 0;
                m_shift = 0;
                break;
            }
            case Step::Op:
                m_op = *at++;
                if (m_op & 0x80) {
                    m_argumentCount = 0;
                    m_argumentsLeft = 0;
                    // Counts the set bits among bits 0 to 6; op 0x91 needs two argument bytes.
                    for (unsigned bit = 0; bit < 7; ++bit) m_argumentsLeft += (m_op >> bit) & 1u;
                    m_step = Step::CopyArguments;
                    // A copy op with no argument bytes copies at once: offset 0, 0x10000 bytes.
                    if (m_argumentsLeft == 0 && !Copy()) return m_damaged = true, false;
                } else if (m_op != 0) {
                    m_insertLeft = m_op;
                    m_step = Step::Insert;
                } else {
                    return m_damaged = true, false;  // reserved
                }
                break;
            case Step::CopyArguments:
                m_arguments[m_argumentCount++] = *at++;
                if (--m_argumentsLeft == 0 && !Copy()) return m_damaged = true, false;
                break;
            case Step::Insert: {
                // An insert takes what this call supplies and resumes in the next one.
                const std::size_t take = std::min(m_insertLeft, static_cast<std::size_t>(end - at));
                if (!Emit(at, take)) return m_damaged = true, false;
                at += take;
                m_insertLeft -= take;
                if (m_insertLeft == 0) m_step = Step::Op;
                break;
            }
        }
    }
    return !m_damaged;
}

// Consumes the saved argument bytes in the order ApplyDelta reads them from the delta.
bool DeltaStream::Copy() {
    // The offset's and the size's bytes, as the op's bits name them, in that order.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    unsigned next = 0;
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (m_op & (1u << bit)) offset |= std::uint64_t{m_arguments[next++]} << (8 * bit);
    }
    for (unsigned bit = 0; bit < 3; ++bit) {
        if (m_op & (0x10u << bit)) size |= std::uint64_t{m_arguments[next++]} << (8 * bit);
    }
    if (size == 0) size = 0x10000;
    // The bound on the result is checked in Emit.
    if (offset > m_baseSize || size > m_baseSize - offset) return false;
    m_step = Step::Op;
    return Emit(m_base + offset, static_cast<std::size_t>(size));
}

bool DeltaStream::Emit(const unsigned char* data, std::size_t size) {
    // m_written counts every byte emitted, including those still waiting in m_out, so the declared
    // result size caps the whole output.
    if (size > m_resultSize - m_written) return false;
    m_written += size;
    while (size > 0) {
        const std::size_t take = std::min(size, kPiece - m_outSize);
        std::memcpy(m_out.get() + m_outSize, data, take);
        m_outSize += take;
        data += take;
        size -= take;
        // Each full piece goes to the feed at once, so only the last piece can be shorter than
        // kPiece.
        if (m_outSize == kPiece) Flush();
    }
    return true;
}

void DeltaStream::Flush() {
    if (m_outSize > 0) m_feed(m_out.get(), m_outSize);
    m_outSize = 0;
}

bool DeltaStream::Finish() {
    // Decoding must end between ops, not inside a header, a copy's arguments or an insert, with
    // exactly the declared size written. Only then is the last partial piece fed.
    if (m_damaged || m_step != Step::Op || m_written != m_resultSize) return false;
    Flush();
    return true;
}

}  // namespace mirrel::git
