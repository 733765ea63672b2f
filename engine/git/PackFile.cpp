/*
 * Reads entries from one memory-mapped pack file. Its index finds an id's offset, and a list of
 * every offset sorted by position finds where each entry ends. Load checks the pack against the
 * index before any read. Entry verifies an entry's CRC and decodes its type, size and delta base.
 * Inflate and Stream then inflate the entry's data, either into one buffer or in pieces to a
 * callback, both through Run. Touched adds up the bytes read and lets the mapping's pages go after
 * every kReleaseEvery bytes.
 */
#include "PackFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace mirrel::git {
namespace {

// A pack ends with a checksum as long as an object id, which the index also records.
constexpr std::size_t kChecksum = PackIndex::kIdSize;
// The pack header is "PACK", a version and an object count, four bytes each.
constexpr std::size_t kPackHeader = 12;
constexpr std::size_t kPiece = 64 * 1024;

// The numbers in a pack's header are big-endian.
std::uint32_t Big32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

struct InflateEnder {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

bool PackFile::Load(const std::string& indexPath, const std::string& packPath) {
    if (!m_index.Load(indexPath) || !m_pack.Open(packPath)) return false;
    const unsigned char* data = m_pack.Data();
    const std::size_t size = m_pack.Size();
    // The pack must start with "PACK", be version 2 or 3, hold as many objects as the index, and
    // end with the checksum the index holds for it.
    if (size < kPackHeader + kChecksum || std::memcmp(data, "PACK", 4) != 0) return false;
    const std::uint32_t version = Big32(data + 4);
    if ((version != 2 && version != 3) || Big32(data + 8) != m_index.Count()) return false;
    if (std::memcmp(data + size - kChecksum, m_index.PackChecksum(), kChecksum) != 0) return false;
    try {
        m_byOffset.reserve(m_index.Count());
        for (std::size_t i = 0; i < m_index.Count(); ++i) {
            const std::uint64_t offset = m_index.OffsetAt(i);
            // Each offset must lie between the header and the trailing checksum, so a bad index
            // fails the load instead of a later read.
            if (offset < kPackHeader || offset >= size - kChecksum) return false;
            m_byOffset.emplace_back(offset, static_cast<std::uint32_t>(i));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Sorted by offset so that Entry can find an entry and its successor by binary search; the
    // paired index position keeps the CRC lookup.
    std::sort(m_byOffset.begin(), m_byOffset.end());
    return true;
}

bool PackFile::Find(const unsigned char* id, std::uint64_t& offset) const {
    std::size_t position = 0;
    if (!m_index.Find(id, position)) return false;
    offset = m_index.OffsetAt(position);
    return offset != UINT64_MAX;
}

void PackFile::Touched(std::uint64_t bytes) const {
    // fetch_add returns the total before this call, so bytes is added again to test the new total;
    // only the thread whose exchange still sees a full total releases the pages.
    if (m_touched.fetch_add(bytes, std::memory_order_relaxed) + bytes < kReleaseEvery) return;
    // One thread gives the pages back; a page another thread is reading comes back from the
    // system's cache as it is touched again.
    if (m_touched.exchange(0, std::memory_order_relaxed) >= kReleaseEvery) m_pack.Release();
}

PackStatus PackFile::Entry(std::uint64_t offset, PackEntry& entry) const {
    const auto found = std::lower_bound(m_byOffset.begin(), m_byOffset.end(),
                                        std::make_pair(offset, std::uint32_t{0}));
    if (found == m_byOffset.end() || found->first != offset) return PackStatus::Corrupt;
    // An entry ends where the next one by offset begins; the last one ends at the trailing
    // checksum.
    const std::uint64_t end =
        found + 1 == m_byOffset.end() ? m_pack.Size() - kChecksum : (found + 1)->first;
    const unsigned char* data = m_pack.Data();
    if (end <= offset) return PackStatus::Corrupt;  // two entries at one offset
    Touched(end - offset);
    // The CRC covers the whole entry, header and stream: a damaged byte anywhere is found here.
    std::uint32_t crc = crc32(0L, Z_NULL, 0);
    for (std::uint64_t at = offset; at < end;) {
        // crc32 takes a uInt length, so a long entry is summed in pieces of at most UINT_MAX
        // bytes.
        const std::uint64_t piece = std::min<std::uint64_t>(end - at, UINT_MAX);
        crc = crc32(crc, data + at, static_cast<uInt>(piece));
        at += piece;
    }
    if (crc != m_index.CrcAt(found->second)) return PackStatus::Corrupt;

    std::uint64_t at = offset;
    // Bits 4 to 6 of the first byte give the type and its low four bits the lowest size bits; each
    // byte with the top bit set is followed by seven more size bits. For 0x95 0x0a: type 1, size 5
    // | 10 << 4 = 165.
    unsigned char byte = data[at++];
    entry = PackEntry{};
    entry.offset = offset;
    entry.end = end;
    entry.type = (byte >> 4) & 7;
    entry.size = byte & 15;
    for (unsigned shift = 4; byte & 0x80; shift += 7) {
        // Past shift 57, seven more bits would not fit in 64; a size that runs on to the entry's
        // end is Corrupt.
        if (at >= end || shift > 57) return PackStatus::Corrupt;
        byte = data[at++];
        entry.size |= std::uint64_t{byte & 0x7fu} << shift;
    }
    switch (entry.type) {
        case kCommit:
        case kTree:
        case kBlob:
        case kTag:
            break;
        case kOffsetDelta: {
            if (at >= end) return PackStatus::Corrupt;
            byte = data[at++];
            // Each continuation byte adds one before shifting, so 0x81 0x00 gives (1 + 1) << 7 =
            // 256, not 128.
            std::uint64_t back = byte & 0x7f;
            while (byte & 0x80) {
                // Keeps (back + 1) << 7 within 64 bits.
                if (at >= end || back >= (UINT64_MAX >> 7) - 1) return PackStatus::Corrupt;
                byte = data[at++];
                back = ((back + 1) << 7) | (byte & 0x7f);
            }
            // The distance must be non-zero and may reach back no further than offset 0.
            if (back == 0 || back > offset) return PackStatus::Corrupt;
            entry.baseOffset = offset - back;
            break;
        }
        case kIdDelta:
            if (end - at < PackIndex::kIdSize) return PackStatus::Corrupt;
            // baseId points into the pack's mapped bytes; it is not a copy.
            entry.baseId = data + at;
            at += PackIndex::kIdSize;
            break;
        default:
            return PackStatus::Corrupt;
    }
    // The compressed stream starts right after the header, so Run reads it from dataStart up to
    // end.
    entry.dataStart = at;
    return PackStatus::Read;
}

PackStatus PackFile::Run(const PackEntry& entry, unsigned char* out,
                         const std::function<void(const unsigned char*, std::size_t)>* feed) const {
    std::unique_ptr<unsigned char[]> piece;
    if (feed != nullptr) {
        piece.reset(new (std::nothrow) unsigned char[kPiece]);
        if (!piece) return PackStatus::OutOfMemory;
    }
    // The entry's CRC has been checked (Entry), so the stream is inflated raw: its two header
    // bytes checked here, its Adler-32 not computed again (a seventh of the time).
    const unsigned char* data = m_pack.Data();
    // Because inflate runs raw (-15 window bits), the zlib header is checked by hand: the deflate
    // method, a window of at most 32 KiB, no preset dictionary, and the two bytes, read as one
    // big-endian number, divisible by 31.
    if (entry.end - entry.dataStart < 2) return PackStatus::Corrupt;
    const unsigned method = data[entry.dataStart];
    const unsigned flags = data[entry.dataStart + 1];
    if ((method & 0x0f) != Z_DEFLATED || (method >> 4) > 7 || (flags & 0x20) != 0 ||
        (method * 256 + flags) % 31 != 0) {
        return PackStatus::Corrupt;
    }
    z_stream stream{};
    const int started = inflateInit2(&stream, -15);
    if (started != Z_OK) {
        return started == Z_MEM_ERROR ? PackStatus::OutOfMemory : PackStatus::Corrupt;
    }
    std::unique_ptr<z_stream, InflateEnder> ender(&stream);
    std::uint64_t inAt = entry.dataStart + 2;
    std::uint64_t produced = 0;
    unsigned char spare = 0;  // takes a byte beyond the declared size, which makes it corrupt
    for (;;) {
        if (stream.avail_in == 0 && inAt < entry.end) {
            const std::uint64_t take = std::min<std::uint64_t>(entry.end - inAt, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(data + inAt);
            stream.avail_in = static_cast<uInt>(take);
            inAt += take;
        }
        // inflate keeps running after the declared size is reached so that it can report
        // Z_STREAM_END; any byte made then means Corrupt.
        const std::uint64_t left = entry.size - produced;
        unsigned char* target = nullptr;
        std::uint64_t room = 0;
        if (left == 0) {
            target = &spare;
            room = 1;
        } else if (feed != nullptr) {
            target = piece.get();
            room = std::min<std::uint64_t>(left, kPiece);
        } else {
            target = out + produced;
            // avail_out is a uInt, so a very large entry fills out over several passes; out must
            // have room for entry.size bytes.
            room = std::min<std::uint64_t>(left, UINT_MAX);
        }
        stream.next_out = target;
        stream.avail_out = static_cast<uInt>(room);
        const uInt inBefore = stream.avail_in;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::uint64_t made = room - stream.avail_out;
        if (left == 0 && made > 0) return PackStatus::Corrupt;
        // Each piece goes to feed as soon as inflate fills it, at most kPiece bytes at a time, and
        // the buffer is reused on the next pass.
        if (feed != nullptr && made > 0) (*feed)(target, static_cast<std::size_t>(made));
        produced += made;
        if (result == Z_STREAM_END) {
            // A stream that ends short of the header's size, such as 90 bytes of a declared 100,
            // is Corrupt.
            return produced == entry.size ? PackStatus::Read : PackStatus::Corrupt;
        }
        if (result == Z_MEM_ERROR) return PackStatus::OutOfMemory;
        if (result != Z_OK && result != Z_BUF_ERROR) return PackStatus::Corrupt;
        // No progress with all the entry's bytes given: the stream ends early.
        if (made == 0 && stream.avail_in == inBefore && inAt >= entry.end) {
            return PackStatus::Corrupt;
        }
    }
}

PackStatus PackFile::Inflate(const PackEntry& entry, unsigned char* out) const {
    // The caller sizes out to hold entry.size bytes.
    return Run(entry, out, nullptr);
}

PackStatus PackFile::Stream(
    const PackEntry& entry,
    const std::function<void(const unsigned char*, std::size_t)>& feed) const {
    // The 64 KiB piece buffer is allocated inside Run for this call alone.
    return Run(entry, nullptr, &feed);
}

}  // namespace mirrel::git
