#include "RecordFields.h"

#include "cli/terminal/TerminalText.h"
#include "report/CsvQuoting.h"

namespace mirrel::cli {
namespace {

std::string TsvEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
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

}  // namespace

std::string TsvField(std::string_view text, bool toTerminal) {
    std::string escaped = TsvEscaped(text);
    return toTerminal ? SafeForTerminal(escaped) : escaped;
}

std::string CsvField(std::string_view text, bool toTerminal) {
    return breakdown::CsvQuoted(toTerminal ? SafeForTerminal(text) : std::string(text));
}

}  // namespace mirrel::cli
