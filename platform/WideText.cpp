/*
 * Converts text between its 8-bit form and UTF-16 code units. WideFromNarrow and WideLength both
 * walk the text through ForEachUnit, so the length counted always matches the string built.
 * ForEachUnit reads each sequence with ReadUtf8, surrogates allowed, and splits any code point
 * above U+FFFF into a pair. NarrowFromWide goes the other way: it joins a high and a low surrogate
 * into one code point, and writes every other unit, lone surrogates included, as its own UTF-8
 * bytes.
 */
#include "WideText.h"

#include "Utf8.h"

namespace mirrel::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The byte count follows the code point's range. For example, U+20AC is below 0x10000, so it takes
// three bytes, E2 82 AC; a lone surrogate such as D800 takes the same branch and gives ED A0 80.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Decodes the sequence at narrow[i], surrogate code points included; advances i. A byte that
// starts no well-formed sequence decodes as U+FFFD and is passed over alone.
char32_t DecodeAt(std::string_view narrow, std::size_t& i) {
    const Utf8Sequence sequence = ReadUtf8(narrow, i, true);
    if (sequence.length == 0) {
        // Passing over one byte lets the next byte be tried as the start of a sequence, so each
        // bad byte yields exactly one U+FFFD.
        ++i;
        return kReplacement;
    }
    i += sequence.length;
    return sequence.point;
}

template <typename Sink>
void ForEachUnit(std::string_view narrow, Sink sink) {
    for (std::size_t i = 0; i < narrow.size();) {
        const char32_t point = DecodeAt(narrow, i);
        // A code point above U+FFFF becomes a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D
        // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (point >= 0x10000) {
            sink(static_cast<WideChar>(0xD800 + ((point - 0x10000) >> 10)));
            sink(static_cast<WideChar>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            sink(static_cast<WideChar>(point));
        }
    }
}

}  // namespace

std::string NarrowFromWide(WideStringView wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The cast through char16_t keeps every unit in 0..0xFFFF, even where wchar_t is signed or
        // wider.
        const char32_t unit = static_cast<char16_t>(wide[i]);
        // A high surrogate is joined only when a low one follows it. A high surrogate at the end,
        // or before any other unit, falls to the lone-surrogate branch.
        if (IsHighSurrogate(unit) && i + 1 < wide.size() &&
            IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
            const char32_t next = static_cast<char16_t>(wide[++i]);
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        } else {
            AppendUtf8(out, unit);  // a lone surrogate keeps its own three bytes
        }
    }
    return out;
}

WideString WideFromNarrow(std::string_view narrow) {
    WideString wide;
    wide.reserve(narrow.size());
    ForEachUnit(narrow, [&](WideChar unit) { wide += unit; });
    return wide;
}

std::size_t WideLength(std::string_view narrow) {
    std::size_t units = 0;
    ForEachUnit(narrow, [&](WideChar) { ++units; });
    return units;
}

}  // namespace mirrel::platform
