#include "BreakdownExport.h"

#include <algorithm>

#include "CsvQuoting.h"

namespace mirrel::breakdown {
namespace {

std::string CsvField(std::string_view text) { return CsvQuoted(text); }

std::string ShownPath(const BreakdownTree& tree, Node node) {
    return node == kRootFolder ? std::string(".") : tree.Path(node);
}

// The length of the UTF-8 sequence at `text[i]`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned minimum;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        out.append(length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(i, length));
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text.substr(i, length));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
        i += length;
    }
    return out + '"';
}

std::string ExportCsv(const BreakdownTree& tree, SortKey key) {
    std::string out = "kind,path,lines,files\r\n";
    VisitTree(tree, key, [&](Node node) {
        out.append(IsFile(node) ? "file," : "dir,").append(CsvField(ShownPath(tree, node)));
        out += ',' + std::to_string(tree.Lines(node)) + ',' + std::to_string(tree.Files(node)) +
               "\r\n";
    });
    return out;
}

std::string ExportJson(const BreakdownTree& tree, SortKey key) {
    std::string out = "{\"root\":" + JsonString(tree.Root()) +
                      ",\"lines\":" + std::to_string(tree.Lines(kRootFolder)) +
                      ",\"files\":" + std::to_string(tree.Files(kRootFolder)) + ",\"entries\":[";
    bool first = true;
    VisitTree(tree, key, [&](Node node) {
        out += first ? "\n" : ",\n";
        first = false;
        out += std::string("{\"kind\":") + (IsFile(node) ? "\"file\"" : "\"dir\"") +
               ",\"path\":" + JsonString(ShownPath(tree, node)) +
               ",\"lines\":" + std::to_string(tree.Lines(node)) +
               ",\"files\":" + std::to_string(tree.Files(node)) + '}';
    });
    return out + "\n]}\n";
}

}  // namespace mirrel::breakdown
