/*
 * Draws a one-line progress display on a terminal stream: Show rewrites the line in place at most
 * every 50 ms, and Clear erases it before other output goes to the same stream. Nothing is drawn
 * when the stream is null or not a terminal, and Clear does nothing unless something was drawn.
 */
#include "StatusLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "TerminalText.h"
#include "platform/Paths.h"

namespace mirrel::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

std::size_t TerminalWidth(int fd) {
    winsize size{};
    // If TIOCGWINSZ fails or reports 0 columns, the width falls back to 80.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace

StatusLine::StatusLine(std::FILE* stream)
    : m_stream(stream), m_enabled(stream != nullptr && isatty(fileno(stream)) == 1) {}

void StatusLine::Show(const std::string& text, std::int64_t total) {
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    // Calls within 50 ms of the last draw are dropped, so the text on screen may lag the latest
    // call.
    if (now < m_nextDraw) return;
    m_nextDraw = now + kRedrawInterval;

    std::string line = std::to_string(total) + "  ";
    const std::size_t width = TerminalWidth(fileno(m_stream));
    // The room left for the text after the count, its two spaces and one spare column; e.g. width
    // 80 and the line "1234  " leave 73.
    const std::size_t room = width > line.size() + 1 ? width - line.size() - 1 : 0;
    // Keep the end of a long path: the file name is what tells files apart.
    std::string_view shown = text;
    const std::size_t length = platform::DisplayLength(shown);
    // Drops from the front the prefix whose display length equals the excess, so the end of the
    // text stays visible.
    if (length > room) shown.remove_prefix(platform::CutToDisplayLength(shown, length - room).size());
    line += SafeForTerminal(shown);
    // \r goes back to column 0 and ESC [K erases to the end of the line, so a shorter text leaves
    // no remains of the previous one.
    std::fprintf(m_stream, "\r\033[K%s", line.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}

void StatusLine::Clear() {
    if (!m_drawn) return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}

}  // namespace mirrel::cli
