/*
 * Turns arbitrary bytes, such as file names, into JSON text. AppendJsonString writes ASCII
 * directly except for quote, backslash and controls. It decodes each non-ASCII sequence, writes
 * malformed bytes as U+FFFD, and escapes C1 and bidirectional controls. AppendJsonName pairs that
 * lossy string with a base64 copy only when IsUtf8 rejects the name, so the exact bytes can be
 * recovered. ValidUtf8 does the same replacement without any escaping.
 */
#include "JsonText.h"

#include <cstdint>

#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace mirrel::report {
namespace {

// A \uXXXX escape: the same string to a JSON reader, but nothing a terminal acts on.
void AppendEscape(std::string& out, char32_t code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = platform::Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // ASCII is handled byte by byte without decoding, since it can never start a multi-byte
        // sequence.
        if (byte < 0x80) {
            switch (byte) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    // C0 controls other than the three named ones, and DEL, become escapes; every
                    // other ASCII byte is written as it is.
                    if (byte < 0x20 || byte == 0x7F) {
                        AppendEscape(out, byte);
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++i;
            continue;
        }
        const platform::Utf8Sequence sequence = platform::ReadUtf8(bytes, i, false);
        // Only the first byte is replaced and skipped, so decoding starts again at the next byte
        // and a broken three-byte run can yield up to three U+FFFD.
        if (sequence.length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD; the exact bytes go into a separate base64 field
            ++i;
            continue;
        }
        // C1 controls and the bidirectional controls, which would reorder a name on a terminal.
        if (sequence.point <= 0x9F || platform::IsBidiControl(sequence.point)) {
            AppendEscape(out, sequence.point);
        } else {
            out.append(bytes.substr(i, sequence.length));
        }
        i += sequence.length;
    }
    out += '"';
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes yields four characters: 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // The last group may hold one or two bytes; the missing ones stay zero and are padded with
        // '=' below.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        // Two bytes "ab" give the group 0x616200 and the output "YWI=".
        out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
    return out;
}

void AppendJsonName(std::string& out, std::string_view key, std::string_view name) {
    out.append("\"").append(key).append("\":");
    AppendJsonString(out, name);
    // Control characters are escaped reversibly by JSON itself, so only bytes that became U+FFFD
    // need the base64 member.
    if (!IsUtf8(name)) out.append(",\"").append(key).append("_base64\":\"") += Base64(name) + '"';
}

void AppendJsonPath(std::string& out, std::string_view path) { AppendJsonName(out, "path", path); }

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = platform::Utf8SequenceLength(text, i);
        // A malformed byte is replaced and skipped alone, like in AppendJsonString, and
        // well-formed sequences are copied whole.
        out.append(length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(i, length));
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace mirrel::report
