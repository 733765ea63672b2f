/*
 * Escapes one field for csv or tsv output; each function copies the text unchanged apart from the
 * characters it handles.
 */
#include "FieldText.h"

namespace mirrel::report {

std::string CsvQuoted(std::string_view text) {
    // A field with none of these characters is returned as it is; otherwise, e.g., a"b becomes
    // "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string TsvEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            // The backslash is escaped too, so a literal backslash followed by t in the text
            // becomes \\t and cannot be read back as a TAB.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace mirrel::report
