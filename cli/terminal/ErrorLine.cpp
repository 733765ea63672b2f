/*
 * Writes "mirrel-count: TEXT" to standard error, made safe when standard error is a terminal.
 */
#include "ErrorLine.h"

#include <cstdio>
#include <string>

#include "Console.h"
#include "TerminalText.h"

namespace mirrel::cli {

void PrintErrorLine(std::string_view text, char lineEnd) {
    std::string shown = ForStream(stderr, text);
    // Newline-ended output also replaces line feeds; NUL-ended output keeps them.
    if (lineEnd == '\n') shown = OnOneLine(shown);
    std::fprintf(stderr, "%s: ", kProgram);
    WriteText(stderr, shown);
    std::fputc(lineEnd, stderr);
}

}  // namespace mirrel::cli
