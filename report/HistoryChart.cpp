#include "HistoryChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "GroupedNumber.h"
#include "engine/history/HistoryDates.h"

namespace mirrel::report {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
// The ramp's lightness for the bands: its middle step, light enough for the lines between them.
constexpr int kBandDepth = 2;
// Room between two labels of the time axis, and between the plot and its labels.
constexpr double kLabelGap = 16;
constexpr double kAxisGap = 6;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool Multiple(std::int64_t value, std::int64_t of) { return value - FloorDiv(value, of) * of == 0; }

// Dates a repository may hold, and more: a commit dated beyond them (a damaged or made-up one)
// is drawn at the edge, so that no sum of times can overflow.
constexpr std::int64_t kLatest = 10'000'000'000'000;  // some 300,000 years from 1970
std::int64_t Bounded(std::int64_t time) { return std::clamp(time, -kLatest, kLatest); }

struct Civil {
    std::int64_t year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0, minute = 0;
};

Civil CivilOf(std::int64_t time) {
    const std::int64_t day = DayOf(time);
    const std::int64_t rest = time - day * kDay;
    const CivilDate date = DateOfDay(day);
    return {date.year, date.month, date.day, static_cast<int>(rest / kHour),
            static_cast<int>(rest % kHour / 60)};
}

// The first second of a day of the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
std::int64_t TimeOf(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return (era * 146097 + dayOfEra - 719468) * kDay;
}

// The steps the time axis may take, finest first; the first whose labels fit is taken.
enum class Unit { Hour, Day, Week, Month, Year };
struct TimeStep {
    Unit unit;
    int count;
};
constexpr TimeStep kTimeSteps[] = {
    {Unit::Hour, 1},   {Unit::Hour, 3},   {Unit::Hour, 6},  {Unit::Hour, 12},  {Unit::Day, 1},
    {Unit::Day, 2},    {Unit::Week, 1},   {Unit::Week, 2},  {Unit::Month, 1},  {Unit::Month, 2},
    {Unit::Month, 3},  {Unit::Month, 6},  {Unit::Year, 1},  {Unit::Year, 2},   {Unit::Year, 5},
    {Unit::Year, 10},  {Unit::Year, 20},  {Unit::Year, 50}, {Unit::Year, 100}, {Unit::Year, 200},
    {Unit::Year, 500}, {Unit::Year, 1000}};

std::string Label(Unit unit, std::int64_t time) {
    const Civil c = CivilOf(time);
    char text[48];
    switch (unit) {
        case Unit::Hour:
            std::snprintf(text, sizeof text, "%d %s %02d:00", c.day, kMonths[c.month - 1], c.hour);
            break;
        case Unit::Day:
        case Unit::Week:
            std::snprintf(text, sizeof text, "%d %s %lld", c.day, kMonths[c.month - 1],
                          static_cast<long long>(c.year));
            break;
        case Unit::Month:
            std::snprintf(text, sizeof text, "%s %lld", kMonths[c.month - 1],
                          static_cast<long long>(c.year));
            break;
        case Unit::Year:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(c.year));
            break;
    }
    return text;
}

// The times of the ticks of `step` from `first` to `last`; empty once there would be more than
// `most`.
std::vector<std::int64_t> TickTimes(TimeStep step, std::int64_t first, std::int64_t last,
                                    std::size_t most) {
    std::vector<std::int64_t> times;
    const auto add = [&](std::int64_t time) {
        if (time < first || time > last) return true;
        times.push_back(time);
        return times.size() <= most;
    };
    switch (step.unit) {
        case Unit::Hour:
        case Unit::Day:
        case Unit::Week: {
            const std::int64_t size = step.unit == Unit::Hour  ? kHour * step.count
                                      : step.unit == Unit::Day ? kDay * step.count
                                                               : 7 * kDay * step.count;
            // Weeks start on a Monday: 5 January 1970 was one.
            const std::int64_t origin = step.unit == Unit::Week ? 4 * kDay : 0;
            for (std::int64_t t = (FloorDiv(first - origin - 1, size) + 1) * size + origin;
                 t <= last; t += size) {
                if (!add(t)) return {};
            }
            break;
        }
        case Unit::Month: {
            const Civil start = CivilOf(first);
            for (std::int64_t index = start.year * 12 + start.month - 1;; ++index) {
                if (!Multiple(index, step.count)) continue;
                const std::int64_t t = TimeOf(
                    FloorDiv(index, 12), static_cast<int>(index - FloorDiv(index, 12) * 12) + 1, 1);
                if (t > last) break;
                if (!add(t)) return {};
            }
            break;
        }
        case Unit::Year: {
            for (std::int64_t year = CivilOf(first).year;; ++year) {
                if (!Multiple(year, step.count)) continue;
                const std::int64_t t = TimeOf(year, 1, 1);
                if (t > last) break;
                if (!add(t)) return {};
            }
            break;
        }
    }
    return times;
}

// 1, 2, 5, 10, 20, 50, ...: the smallest that shows `most` lines in at most `ticks` steps.
std::int64_t RoundStep(std::int64_t most, std::int64_t ticks) {
    for (std::int64_t scale = 1;; scale *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            const std::int64_t step = scale * factor;
            if ((most + step - 1) / step <= ticks) return step;
        }
        if (scale > INT64_MAX / 100) return scale * 10;
    }
}

}  // namespace

std::string ShortCommit(std::string_view commit) { return std::string(commit.substr(0, 10)); }

std::string CommitDate(std::int64_t time, int offsetMinutes) {
    // git writes a zone as four digits: no more than 99 hours and 99 minutes either way.
    offsetMinutes = std::clamp(offsetMinutes, -99 * 60 - 99, 99 * 60 + 99);
    const Civil c = CivilOf(Bounded(time) + std::int64_t{offsetMinutes} * 60);
    const int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d %c%02d%02d",
                  static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute,
                  offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

HistoryChart::HistoryChart(const std::vector<HistoryPoint>& points) {
    const std::size_t n = points.size();
    // Each name's lines at every point.
    std::map<std::string, std::vector<std::int64_t>> byName;
    for (std::size_t i = 0; i < n; ++i) {
        for (const HistoryPart& part : points[i].parts) {
            auto& lines = byName[part.name];
            lines.resize(n);
            lines[i] += part.lines;
        }
    }
    struct Named {
        std::string name;
        std::vector<std::int64_t> lines;
        std::int64_t last = 0, peak = 0;
    };
    std::vector<Named> named;
    for (auto& [name, lines] : byName) {
        lines.resize(n);
        const std::int64_t last = n > 0 ? lines.back() : 0;
        const std::int64_t peak = n > 0 ? *std::max_element(lines.begin(), lines.end()) : 0;
        named.push_back({name, std::move(lines), last, peak});
    }
    // Coloured as the breakdown colours languages and folders: by their place in the newest tree,
    // the most lines first; names gone by then follow, by the most they ever had.
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        if (a.last != b.last) return a.last > b.last;
        if (a.peak != b.peak) return a.peak > b.peak;
        return a.name < b.name;
    });
    // The largest by the most they ever had keep a band of their own, so that code that went
    // away still shows where it was; one more keeps its own band rather than an "other" of one.
    std::vector<std::size_t> byPeak(named.size());
    for (std::size_t i = 0; i < byPeak.size(); ++i) byPeak[i] = i;
    std::stable_sort(byPeak.begin(), byPeak.end(),
                     [&](std::size_t a, std::size_t b) { return named[a].peak > named[b].peak; });
    std::vector<bool> kept(named.size(), named.size() <= kMaxBands + 1);
    for (std::size_t i = 0; i < byPeak.size() && i < kMaxBands; ++i) kept[byPeak[i]] = true;

    ChartBand other{
        "other", true, breakdown::RampColour(-1, kBandDepth), std::vector<std::int64_t>(n), {}, {}};
    for (std::size_t key = 0; key < named.size(); ++key) {
        if (!kept[key]) {
            for (std::size_t i = 0; i < n; ++i) other.lines[i] += named[key].lines[i];
            continue;
        }
        m_bands.push_back({named[key].name,
                           false,
                           breakdown::RampColour(static_cast<int>(key), kBandDepth),
                           std::move(named[key].lines),
                           {},
                           {}});
    }
    // Lines that no part holds (a count by project type has none) are the rest too.
    m_totals.resize(n);
    bool rest = false;
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t parts = 0;
        for (const ChartBand& band : m_bands) parts += band.lines[i];
        if (points[i].lines > parts + other.lines[i]) {
            other.lines[i] = points[i].lines - parts;
        }
        rest = rest || other.lines[i] > 0;
        m_totals[i] = parts + other.lines[i];
    }
    if (m_bands.empty() && n > 0) {
        other.name = "lines";
        other.other = false;
        other.colour = breakdown::RampColour(0, kBandDepth);
        m_bands.push_back(std::move(other));
    } else if (rest) {
        m_bands.push_back(std::move(other));
    }

    m_times.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_times[i] = i == 0 ? Bounded(points[i].commitTime)
                            : std::max(m_times[i - 1], Bounded(points[i].commitTime));
}

void HistoryChart::Layout(double width, double height, double textHeight,
                          const TextWidth& textWidth) {
    const std::size_t n = m_times.size();
    // The lines axis: round steps, at least two and a half labels apart.
    const double top = std::ceil(textHeight / 2) + 2;
    const double plotHeight = std::max(1.0, height - top - textHeight - 2 * kAxisGap);
    const std::int64_t most = n == 0 ? 0 : *std::max_element(m_totals.begin(), m_totals.end());
    const auto ticks = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(plotHeight / std::max(1.0, textHeight * 2.5)));
    const std::int64_t step = RoundStep(std::max<std::int64_t>(most, 1), ticks);
    m_top = (std::max<std::int64_t>(most, 1) + step - 1) / step * step;
    m_lineTicks.clear();
    std::vector<std::int64_t> values;
    double widest = 0;
    for (std::int64_t value = 0; value <= m_top; value += step) {
        values.push_back(value);
        m_lineTicks.push_back({0, 0, GroupedNumber(value)});
        widest = std::max(widest, textWidth(m_lineTicks.back().label));
    }
    const double left = std::ceil(widest) + 2 * kAxisGap;
    m_plot = {left, top, std::max(1.0, width - left - kAxisGap - 4), plotHeight};
    const double bottom = m_plot.y + m_plot.height;
    const auto yOf = [&](std::int64_t lines) {
        return bottom - static_cast<double>(lines) / static_cast<double>(m_top) * m_plot.height;
    };
    for (std::size_t i = 0; i < values.size(); ++i) m_lineTicks[i].at = yOf(values[i]);

    // Each point's x by its commit date.
    m_xs.assign(n, m_plot.x + m_plot.width / 2);
    const std::int64_t first = n == 0 ? 0 : m_times.front(), last = n == 0 ? 0 : m_times.back();
    if (last > first) {
        for (std::size_t i = 0; i < n; ++i) {
            m_xs[i] = m_plot.x + static_cast<double>(m_times[i] - first) /
                                     static_cast<double>(last - first) * m_plot.width;
        }
    }
    for (ChartBand& band : m_bands) {
        band.low.resize(n);
        band.high.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t below = 0;
        for (ChartBand& band : m_bands) {
            band.low[i] = yOf(below);
            below += band.lines[i];
            band.high[i] = yOf(below);
        }
    }

    // The time axis: the finest calendar step whose labels fit side by side.
    m_timeTicks.clear();
    if (n == 0) return;
    const auto place = [&](std::int64_t time, std::string label) {
        const double x = last > first
                             ? m_plot.x + static_cast<double>(time - first) /
                                              static_cast<double>(last - first) * m_plot.width
                             : m_plot.x + m_plot.width / 2;
        const double labelWidth = textWidth(label);
        const double labelX =
            std::clamp(x - labelWidth / 2, 0.0, std::max(0.0, width - labelWidth));
        m_timeTicks.push_back({x, labelX, std::move(label)});
    };
    if (last > first) {
        for (const TimeStep& timeStep : kTimeSteps) {
            const double labelWidth = textWidth(Label(timeStep.unit, first)) + kLabelGap;
            const auto most = static_cast<std::size_t>(std::max(1.0, m_plot.width / labelWidth));
            const std::vector<std::int64_t> times = TickTimes(timeStep, first, last, most);
            if (times.empty()) continue;
            for (const std::int64_t time : times) place(time, Label(timeStep.unit, time));
            return;
        }
    }
    // All at one time, or too short a span for a tick: the day of the first commit.
    place(first, Label(Unit::Day, first));
}

std::vector<std::pair<double, double>> HistoryChart::Outline(const ChartBand& band) const {
    std::vector<std::pair<double, double>> outline;
    const std::size_t n = m_xs.size();
    if (n == 0 || band.high.size() != n) return outline;
    if (n == 1) {
        const double right = m_plot.x + m_plot.width;
        return {{m_plot.x, band.high[0]},
                {right, band.high[0]},
                {right, band.low[0]},
                {m_plot.x, band.low[0]}};
    }
    outline.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) outline.push_back({m_xs[i], band.high[i]});
    for (std::size_t i = n; i-- > 0;) outline.push_back({m_xs[i], band.low[i]});
    return outline;
}

int HistoryChart::PointAt(double x) const {
    if (m_xs.empty()) return -1;
    // The first point right of x, or the last; then whichever of it and the one before is nearer
    // (of points drawn at one x, the newest).
    const auto after = std::upper_bound(m_xs.begin(), m_xs.end(), x);
    if (after == m_xs.end()) return static_cast<int>(m_xs.size() - 1);
    if (after == m_xs.begin()) return 0;
    const auto before = after - 1;
    return static_cast<int>((x - *before <= *after - x ? before : after) - m_xs.begin());
}

std::pair<double, double> HistoryChart::SpanOf(std::size_t i) const {
    const std::size_t n = m_xs.size();
    if (i >= n) return {0, 0};
    const double left = i == 0 ? m_plot.x : (m_xs[i - 1] + m_xs[i]) / 2;
    const double right = i + 1 == n ? m_plot.x + m_plot.width : (m_xs[i] + m_xs[i + 1]) / 2;
    return {left, right};
}

std::vector<std::string> HistoryChart::Details(const HistoryPoint& point, std::size_t i) const {
    std::vector<std::string> lines;
    lines.push_back(ShortCommit(point.commit) + "  " +
                    CommitDate(point.commitTime, point.commitOffset));
    if (!point.summary.empty()) lines.push_back(ShownText(point.summary));
    std::string totals =
        breakdown::FilesText(point.files) + ", " + GroupedNumber(point.lines) + " lines";
    if (point.split.Lines() > 0) {
        totals += " (" + GroupedNumber(point.split.code) + " code, " +
                  GroupedNumber(point.split.comment) + " comment, " +
                  GroupedNumber(point.split.blank) + " blank)";
    }
    lines.push_back(std::move(totals));
    if (i < m_times.size()) {
        for (const ChartBand& band : m_bands) {
            if (band.lines[i] == 0) continue;
            lines.push_back(ShownText(band.name) + ": " + GroupedNumber(band.lines[i]) + " lines");
        }
    }
    if (!point.failure.empty()) lines.push_back("Not complete: " + ShownText(point.failure));
    return lines;
}

}  // namespace mirrel::report
