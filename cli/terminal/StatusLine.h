#pragma once
// The live one-line status on a terminal: the current file and the running total, redrawn at most
// every 50 ms so that a tree of many small files is not slowed down by drawing.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace mirrel::cli {

class StatusLine {
public:
    // Draws to `stream` only when it is a terminal; otherwise (or for no stream) every call does
    // nothing.
    explicit StatusLine(std::FILE* stream);

    void Show(const std::string& text, std::int64_t total);
    void Clear();  // wipes the line, before other output and at the end

private:
    std::FILE* m_stream;
    bool m_enabled;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_nextDraw{};
};

}  // namespace mirrel::cli
