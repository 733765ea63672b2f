#include "StatusLine.h"

#include "Console.h"
#include "TerminalText.h"
#include "platform/Paths.h"

namespace mirrel::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

}  // namespace

StatusLine::StatusLine(std::FILE* stream)
    : m_stream(stream), m_enabled(stream != nullptr && IsTerminal(stream)) {}

void StatusLine::Show(const std::string& text, std::int64_t total) {
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextDraw) return;
    m_nextDraw = now + kRedrawInterval;

    std::string line = std::to_string(total) + "  ";
    const std::size_t width = TerminalWidth(m_stream);
    const std::size_t room = width > line.size() + 1 ? width - line.size() - 1 : 0;
    // Keep the end of a long path: the file name is what tells files apart. Measured once made
    // safe, as a control shown by its code takes more room than the character did.
    const std::string safe = SafeForTerminal(text);
    std::string_view shown = safe;
    const std::size_t length = platform::DisplayLength(shown);
    if (length > room)
        shown.remove_prefix(platform::CutToDisplayLength(shown, length - room).size());
    line += shown;
    ClearTerminalLine(m_stream);
    WriteText(m_stream, line);
    std::fflush(m_stream);
    m_drawn = true;
}

void StatusLine::Clear() {
    if (!m_drawn) return;
    ClearTerminalLine(m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}

}  // namespace mirrel::cli
