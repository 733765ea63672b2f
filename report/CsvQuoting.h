#pragma once
// A field of a CSV record as RFC 4180 writes it: quoted when it holds a comma, a quote, CR or LF,
// with each quote doubled. Shared by the breakdown's export and mirrel-count's csv output.

#include <string>
#include <string_view>

namespace mirrel::breakdown {

inline std::string CsvQuoted(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace mirrel::breakdown
