#pragma once
// The lines of a history as a stacked area chart, without a toolkit: the bands (a language or a
// top folder each, the largest at the bottom, the smallest merged into one "other" band at the
// top), where each commit stands on the time axis, the round ticks of both axes, and which commit
// is under a given x. The page and the breakdown window's History view paint this one geometry,
// so that both show the same thing the same way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BreakdownView.h"
#include "ShownText.h"
#include "engine/history/HistoryPoint.h"

namespace mirrel::report {

struct ChartBand {
    std::string name;  // "C++", "src/net"; "other" for the rest
    bool other = false;
    breakdown::Colour colour;  // the breakdown's ramp, keyed by the band's place at the last commit
    std::vector<std::int64_t> lines;  // at each point
    // Laid out: the band's lower and upper edge at each point (y grows downwards).
    std::vector<double> low, high;
};

struct ChartTick {
    double at = 0;      // x on the time axis, y on the lines axis
    double labelX = 0;  // the time label's left edge, kept inside the chart
    std::string label;
};

struct ChartArea {
    double x = 0, y = 0, width = 0, height = 0;
};

class HistoryChart {
public:
    // Bands beyond this many, by their largest lines, share the "other" band (unless there is
    // just one more, which keeps its own).
    static constexpr std::size_t kMaxBands = 10;

    // `points` oldest first. Their totals are read here; nothing refers to them afterwards.
    explicit HistoryChart(const std::vector<HistoryPoint>& points);

    // How wide a label is drawn, in the unit of the chart's size.
    using TextWidth = std::function<double(std::string_view)>;
    // Lays the chart out in `width` by `height`, with labels `textHeight` high: the plot, the
    // points' x, the bands' edges and the ticks.
    void Layout(double width, double height, double textHeight, const TextWidth& textWidth);

    std::size_t Points() const { return m_times.size(); }
    // Bottom first; in the legend the same order is read top down as "largest first".
    const std::vector<ChartBand>& Bands() const { return m_bands; }
    // The stacked total at each point: the point's lines, whatever its parts add up to.
    const std::vector<std::int64_t>& Totals() const { return m_totals; }

    // --- Laid out.
    const ChartArea& Plot() const { return m_plot; }
    // Each point's x: by its commit date, never left of the point before it.
    const std::vector<double>& Xs() const { return m_xs; }
    const std::vector<ChartTick>& TimeTicks() const { return m_timeTicks; }
    const std::vector<ChartTick>& LineTicks() const { return m_lineTicks; }
    std::int64_t Top() const { return m_top; }  // the lines at the top of the plot
    // The band's outline: its upper edge from left to right, then its lower edge back. A single
    // point spans the whole plot.
    std::vector<std::pair<double, double>> Outline(const ChartBand& band) const;
    // The point nearest to `x`; -1 when there is none.
    int PointAt(double x) const;
    // The span of x that belongs to point `i` (half way to its neighbours), for a hover target.
    std::pair<double, double> SpanOf(std::size_t i) const;

    // What hovering over point `i` tells, a line each: the commit's short id and date, its
    // summary, its totals, each band's lines (largest first), and why it is not complete. Every
    // text of the repository is made safe to show (ShownText); the page escapes it once more.
    std::vector<std::string> Details(const HistoryPoint& point, std::size_t i) const;

private:
    std::vector<std::int64_t> m_times;  // commit dates, never going back
    std::vector<std::int64_t> m_totals;
    std::vector<ChartBand> m_bands;
    ChartArea m_plot;
    std::vector<double> m_xs;
    std::vector<ChartTick> m_timeTicks, m_lineTicks;
    std::int64_t m_top = 0;
};

// The commit's short id, as a reader compares it with git's.
std::string ShortCommit(std::string_view commit);
// "2024-03-05 14:02 +0100": the time as written in its zone.
std::string CommitDate(std::int64_t time, int offsetMinutes);

}  // namespace mirrel::report
