/*
 * Inflates a loose object file with zlib in 64 KiB blocks and splits the inflated bytes into the
 * header text before the first NUL and the content after it. ReadLooseObject parses the header
 * once its NUL arrives and lets the caller's onHeader stop the read. It then passes each block of
 * content to feed, counting it against the declared size. Every outcome maps to an ObjectStatus: a
 * missing file, a read error, an allocation failure, or bytes that do not inflate to exactly the
 * header's size.
 */
#include "LooseObject.h"

#include <zlib.h>

#include <charconv>
#include <memory>

#include "platform/FileKinds.h"
#include "platform/ReadOnlyFile.h"

namespace mirrel::git {
namespace {

// Size of both the compressed input buffer and the inflated output buffer, so content reaches feed
// in pieces of at most this many bytes.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kLongestHeader = 32;  // "commit " and 20 digits and the NUL

// Lets a unique_ptr call inflateEnd on every return after inflateInit succeeded, so zlib's state
// is released on each error path as well.
struct InflateEnder {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// "type size" as the header spells it; false when it is not that.
bool ParseHeader(const std::string& text, ObjectHeader& header) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos || space == 0) return false;
    header.type = text.substr(0, space);
    if (header.type != "blob" && header.type != "tree" && header.type != "commit" &&
        header.type != "tag") {
        return false;
    }
    const char* first = text.data() + space + 1;
    const char* last = text.data() + text.size();
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, header.size);
    return error == std::errc() && end == last;
}

}  // namespace

ObjectStatus ReadLooseObject(const std::string& file, ObjectHeader& header,
                             const std::function<bool(const ObjectHeader&)>& onHeader,
                             const std::function<void(const unsigned char*, std::size_t)>& feed) {
    // A directory or any other non-file is reported as Missing, the same as no file at all.
    if (platform::KindOfItem(file) != platform::ItemKind::File) return ObjectStatus::Missing;
    platform::ReadOnlyFile input;
    platform::FileFailure failure;
    if (!input.Open(file, failure)) {
        return failure.cause == platform::FileErrorCause::fileNotFound ? ObjectStatus::Missing
                                                                       : ObjectStatus::Unreadable;
    }
    // Allocated with nothrow so that a failed allocation becomes OutOfMemory instead of an
    // exception.
    std::unique_ptr<unsigned char[]> in(new (std::nothrow) unsigned char[kBlock]);
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[kBlock]);
    if (!in || !out) return ObjectStatus::OutOfMemory;
    z_stream stream{};
    const int started = inflateInit(&stream);
    if (started != Z_OK) {
        return started == Z_MEM_ERROR ? ObjectStatus::OutOfMemory : ObjectStatus::Corrupt;
    }
    std::unique_ptr<z_stream, InflateEnder> ender(&stream);

    std::string headerText;
    bool inHeader = true;
    std::uint64_t content = 0;
    bool atEnd = false;
    // Each pass refills the input only once zlib has used all of it, then inflates into an emptied
    // output block; atEnd records that the file gave zero bytes, after which no more reads are
    // made.
    for (;;) {
        if (stream.avail_in == 0 && !atEnd) {
            const ssize_t got = input.Read(in.get(), kBlock, failure);
            if (got < 0) return ObjectStatus::Unreadable;
            atEnd = got == 0;
            stream.next_in = in.get();
            stream.avail_in = static_cast<uInt>(got);
        }
        const uInt before = stream.avail_in;
        stream.next_out = out.get();
        stream.avail_out = kBlock;
        // Z_BUF_ERROR only means this call could make no progress and is not a failure by itself;
        // the progress check at the end of the pass decides whether the stream was cut short.
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR) return ObjectStatus::OutOfMemory;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return ObjectStatus::Corrupt;
        }
        const std::size_t produced = kBlock - stream.avail_out;
        const unsigned char* piece = out.get();
        std::size_t left = produced;
        // The header may span several output blocks, so its characters accumulate across passes,
        // and the length cap applies even before its NUL has come.
        if (inHeader) {
            while (left > 0 && *piece != '\0') {
                headerText += static_cast<char>(*piece++);
                --left;
            }
            if (headerText.size() > kLongestHeader) return ObjectStatus::Corrupt;
            if (left > 0) {  // the NUL that ends the header
                ++piece;
                --left;
                inHeader = false;
                if (!ParseHeader(headerText, header)) return ObjectStatus::Corrupt;
                if (onHeader && !onHeader(header)) return ObjectStatus::Read;
            }
        }
        if (!inHeader && left > 0) {
            // Tested before adding: content never exceeds header.size, so the subtraction cannot
            // wrap. With size 10, 8 bytes already counted and 5 more inflated, 5 > 2 gives Corrupt
            // before feed sees the extra bytes.
            if (left > header.size - content) return ObjectStatus::Corrupt;
            content += left;
            if (feed) feed(piece, left);
        }
        if (result == Z_STREAM_END) break;
        // No progress with nothing more to read: the stream was cut short.
        const bool progressed = produced > 0 || stream.avail_in != before;
        // Pending but unconsumed input also counts as stuck, since zlib will not take it on the
        // next pass either, and the loop would otherwise never end.
        if (!progressed && (atEnd || stream.avail_in > 0)) return ObjectStatus::Corrupt;
    }
    // Reached only on Z_STREAM_END: a stream that ends before the header's NUL, or with fewer
    // content bytes than declared (8 of 10, say), is Corrupt.
    if (inHeader || content != header.size) return ObjectStatus::Corrupt;
    return ObjectStatus::Read;
}

}  // namespace mirrel::git
