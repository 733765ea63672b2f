#pragma once
// Histories for the page's tests: the unit tests read the page's text, check-history-page.py
// reads the same pages in Chromium (through history_page_sample).

#include <cstdint>
#include <string>

#include "report/HistoryPage.h"

namespace mirrel::report::samples {

inline constexpr std::int64_t kNovember2023 = 1700000000;  // 2023-11-14 22:13:20 UTC
inline constexpr std::int64_t kDay = 86400;

inline HistoryPoint Commit(int i, std::int64_t time) {
    HistoryPoint point;
    const std::string hex = "0123456789abcdef";
    for (int k = 0; k < 40; ++k) point.commit += hex[static_cast<std::size_t>(i * 7 + k) % 16];
    point.summary = "Commit " + std::to_string(i);
    point.commitTime = point.authorTime = time;
    point.commitOffset = point.authorOffset = 60;
    return point;
}

inline void Part(HistoryPoint& point, std::string name, std::int64_t lines) {
    if (lines <= 0) return;
    point.parts.push_back({std::move(name), 1, lines, {}});
    point.files += 1;
    point.lines += lines;
}

// Thirty commits nine days apart: C++ grows, Python shrinks, Rust comes in at the eleventh.
inline HistoryPageInput Growing() {
    HistoryPageInput input{"/work/project", "", false, {}, ""};
    for (int i = 0; i < 30; ++i) {
        HistoryPoint point = Commit(i, kNovember2023 + i * 9 * kDay);
        Part(point, "C++", 100 + 50 * i);
        Part(point, "Rust", 20 * (i - 10));
        Part(point, "Python", 300 - 5 * i);
        input.points.push_back(std::move(point));
    }
    return input;
}

// Markup, quotes, a right-to-left override and a control character wherever the repository or
// the command line writes text.
inline HistoryPageInput Hostile() {
    HistoryPageInput input{"/r/<img src=x onerror=alert(1)> & \"q\" 's'",
                           "Shallow <history>: from 2024-01-01",
                           true,
                           {},
                           ""};
    for (int i = 0; i < 3; ++i) {
        HistoryPoint point = Commit(i, kNovember2023 + i * kDay);
        Part(point, "<b>Folder</b>", 10 + i);
        Part(point, "src", 5);
        input.points.push_back(std::move(point));
    }
    input.points[1].failure = "tree <abc> is missing";
    input.points[2].summary = "<script>alert(\"x\")</script> & \xe2\x80\xaetxt.exe\x07";
    return input;
}

inline HistoryPageInput Empty() { return {"/work/empty", "", false, {}, ""}; }

inline HistoryPageInput One() {
    HistoryPageInput input{"/work/one", "", true, {}, ""};
    HistoryPoint point = Commit(0, 1709632800);  // 2024-03-05 10:00 UTC
    Part(point, "src", 12);
    input.points.push_back(std::move(point));
    return input;
}

}  // namespace mirrel::report::samples
