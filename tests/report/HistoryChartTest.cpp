// The chart of a history that the page and the window's History view both paint: which bands it
// has and in which order and colour, a stack whose top is each commit's lines, a time axis with
// calendar ticks that never overlap, round line ticks, and the commit under the mouse.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "report/HistoryChart.h"

namespace mirrel::report {
namespace {

// Seconds in a day, used to space commits by whole days from a fixed instant.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t k2024March5At10 = 1709632800;  // UTC
// One chart size and text height for every layout below, so tick counts and label positions come
// out the same on each run.
constexpr double kWidth = 960, kHeight = 420, kText = 11;

// A fixed text measure of 6.6 per character, so label placement does not depend on a font; "May
// 2024" measures 52.8.
double Width(std::string_view text) { return static_cast<double>(text.size()) * 6.6; }

// A commit at `time` with these parts, and `extra` lines that no part holds.
HistoryPoint Point(std::int64_t time, std::vector<std::pair<std::string, std::int64_t>> parts,
                   std::int64_t extra = 0) {
    // The total starts at `extra` and each part adds its lines and one file, so Point(t, {{"C",
    // 1200}, {"Rust", 300}}, 5) holds 1,505 lines in 2 files.
    HistoryPoint point;
    point.commit = "0123456789abcdef0123456789abcdef01234567";
    point.commitTime = time;
    point.lines = extra;
    for (auto& [name, lines] : parts) {
        point.parts.push_back({name, 1, lines, {}});
        point.lines += lines;
        point.files += 1;
    }
    return point;
}

// Bands come bottom band first, so these names read the stack from the bottom up.
std::vector<std::string> BandNames(const HistoryChart& chart) {
    std::vector<std::string> names;
    for (const ChartBand& band : chart.Bands()) names.push_back(band.name);
    return names;
}

// Bands are ordered by the last commit's lines: Python 700, C++ 300, then Go with none. Go still
// keeps a band because it had lines earlier.
TEST(HistoryChart, BandsStandLargestFirstFromTheBottomInTheBreakdownsColours) {
    // Python is largest at the last commit though C++ was larger before; Go went away.
    const HistoryChart chart({Point(k2024March5At10, {{"C++", 500}, {"Python", 100}, {"Go", 50}}),
                              Point(k2024March5At10 + kDay, {{"Python", 700}, {"C++", 300}})});
    EXPECT_EQ(BandNames(chart), (std::vector<std::string>{"Python", "C++", "Go"}));
    for (std::size_t key = 0; key < chart.Bands().size(); ++key) {
        EXPECT_EQ(chart.Bands()[key].colour, breakdown::RampColour(static_cast<int>(key), 2));
        EXPECT_FALSE(chart.Bands()[key].other);
    }
    // A part that a commit lacks counts as 0 at that commit, so every band has one value per
    // commit.
    EXPECT_EQ(chart.Bands()[2].lines, (std::vector<std::int64_t>{50, 0}));
    // Bands, their lines and the totals are already there before any Layout call. Only positions
    // need Layout.
    EXPECT_EQ(chart.Totals(), (std::vector<std::int64_t>{650, 1000}));
}

TEST(HistoryChart, TheSmallestBandsAndLinesOfNoPartAreOther) {
    // Twelve languages: "L00" the largest. L11 had the most lines once and keeps its band, so the
    // two smallest of the others share "other", with the lines that no part holds.
    std::vector<std::pair<std::string, std::int64_t>> early{{"L11", 5000}}, late;
    // Names L00 to L10 with 1000, 990, ... 900 lines, so that L09 (910) and L10 (900) are the two
    // smallest at the last commit.
    for (int i = 0; i < 11; ++i)
        late.push_back({(i < 10 ? "L0" : "L") + std::to_string(i), 1000 - 10 * i});
    // The 3 and 7 are lines that no part holds, and they go to "other".
    const HistoryChart chart({Point(0, early, 3), Point(kDay, late, 7)});
    const std::vector<std::string> names = BandNames(chart);
    // Twelve parts less the two folded ones leave ten bands of their own, plus "other" on top.
    ASSERT_EQ(names.size(), HistoryChart::kMaxBands + 1);
    EXPECT_EQ(names.front(), "L00");
    EXPECT_NE(std::find(names.begin(), names.end(), "L11"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "L10"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "L09"), names.end());
    const ChartBand& other = chart.Bands().back();
    EXPECT_TRUE(other.other);
    EXPECT_EQ(other.name, "other");
    EXPECT_EQ(other.colour, breakdown::RampColour(-1, 2));
    // At the first commit "other" has only the 3 loose lines, since L11 keeps its own band. At the
    // last it has L09, L10 and the 7 loose lines: 910 + 900 + 7 = 1,817.
    EXPECT_EQ(other.lines, (std::vector<std::int64_t>{3, 910 + 900 + 7}));
    std::int64_t last = 7;
    for (const auto& [name, lines] : late) last += lines;
    // The last total is 7 + 11 × 1000 − 10 × 55 = 10,457, and the first is 5,000 + 3.
    EXPECT_EQ(chart.Totals(), (std::vector<std::int64_t>{5003, last}));
}

// With exactly one part too many, "other" would hold a single part and save no band, so every part
// keeps its own.
TEST(HistoryChart, OneBandMoreThanTheLimitKeepsItsOwn) {
    std::vector<std::pair<std::string, std::int64_t>> parts;
    for (std::size_t i = 0; i <= HistoryChart::kMaxBands; ++i)
        parts.push_back({"L" + std::to_string(i), 100});
    const HistoryChart chart({Point(0, parts)});
    EXPECT_EQ(chart.Bands().size(), HistoryChart::kMaxBands + 1);
    EXPECT_FALSE(chart.Bands().back().other);
}

// Points with lines but no parts are drawn as one band named "lines", coloured like the first ramp
// key.
TEST(HistoryChart, ACountWithoutPartsIsOneBandOfItsLines) {
    const HistoryChart chart({Point(0, {}, 40), Point(kDay, {}, 60)});
    ASSERT_EQ(BandNames(chart), (std::vector<std::string>{"lines"}));
    EXPECT_EQ(chart.Bands()[0].lines, (std::vector<std::int64_t>{40, 60}));
    EXPECT_EQ(chart.Bands()[0].colour, breakdown::RampColour(0, 2));
}

TEST(HistoryChart, TheStacksTopIsEachCommitsLinesOnTheLinesAxis) {
    HistoryChart chart({Point(k2024March5At10, {{"C", 1200}, {"Rust", 300}}, 5),
                        Point(k2024March5At10 + 10 * kDay, {{"C", 900}, {"Rust", 2345}}),
                        Point(k2024March5At10 + 11 * kDay, {{"C", 100}})});
    // Layout must run before Plot, ticks, Xs, band low/high, Outline or PointAt are read; it
    // computes them all for the given size.
    chart.Layout(kWidth, kHeight, kText, Width);
    const ChartArea& plot = chart.Plot();
    // Pixel y grows downward, so zero lines sit at the plot's bottom edge and Top() sits at
    // plot.y.
    const double bottom = plot.y + plot.height;
    // The axis reaches just past the most lines in round steps, grouped as tables group them.
    ASSERT_GE(chart.LineTicks().size(), 3u);
    EXPECT_EQ(chart.LineTicks().front().label, "0");
    EXPECT_DOUBLE_EQ(chart.LineTicks().front().at, bottom);
    EXPECT_DOUBLE_EQ(chart.LineTicks().back().at, plot.y);
    EXPECT_GE(chart.Top(), 3245);
    // The largest total, 3,245, is rounded up to the next tick step. The top label uses the same
    // thousands grouping as the tables.
    EXPECT_EQ(chart.Top(), 3500);
    EXPECT_EQ(chart.LineTicks().back().label, "3,500");
    const std::vector<std::int64_t> lines{1505, 3245, 100};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(chart.Totals()[i], lines[i]);
        EXPECT_DOUBLE_EQ(chart.Bands().front().low[i], bottom);
        // The top band's upper edge stands at the commit's full total, the 5 loose lines included.
        // For 3,245 that is bottom − 3245/3500 ≈ 0.927 of the height.
        EXPECT_NEAR(chart.Bands().back().high[i],
                    bottom - static_cast<double>(lines[i]) / 3500 * plot.height, 1e-9);
        for (std::size_t b = 1; b < chart.Bands().size(); ++b)
            EXPECT_DOUBLE_EQ(chart.Bands()[b].low[i], chart.Bands()[b - 1].high[i]);
    }
    // The outline runs along the top left to right, then back along the bottom.
    const auto outline = chart.Outline(chart.Bands().front());
    // Three commits give three points along the top, then three back along the bottom. The first
    // and last commits lie on the plot's left and right edges.
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_DOUBLE_EQ(outline[0].first, plot.x);
    EXPECT_DOUBLE_EQ(outline[2].first, plot.x + plot.width);
    EXPECT_DOUBLE_EQ(outline[3].first, plot.x + plot.width);
    EXPECT_DOUBLE_EQ(outline[5].second, bottom);
}

TEST(HistoryChart, TheTimeAxisTicksTheCalendarWithoutOverlap) {
    const struct {
        std::int64_t first, last;
        // A pattern that every tick label of the case must match. The label form follows the span:
        // hours for days, days for weeks, months for years, years for decades.
        const char* labels;  // what every label looks like
    } cases[] = {
        {k2024March5At10, k2024March5At10 + 3 * kDay, R"(\d+ [A-Z][a-z]{2} \d\d:00)"},
        {k2024March5At10, k2024March5At10 + 40 * kDay, R"(\d+ [A-Z][a-z]{2} 2024)"},
        {k2024March5At10, k2024March5At10 + 730 * kDay, R"([A-Z][a-z]{2} 202[456])"},
        {928195200 /* June 1999 */, 1893456000 /* 2030 */, R"((19|20)\d\d)"},
        {-3600 /* 1969 */, 20 * kDay, R"(\d+ [A-Z][a-z]{2} 19(69|70))"},
    };
    for (const auto& c : cases) {
        HistoryChart chart({Point(c.first, {{"C", 1}}), Point(c.last, {{"C", 2}})});
        chart.Layout(kWidth, kHeight, kText, Width);
        const auto& ticks = chart.TimeTicks();
        ASSERT_GE(ticks.size(), 2u) << c.first;
        const ChartArea& plot = chart.Plot();
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_TRUE(std::regex_match(ticks[i].label, std::regex(c.labels))) << ticks[i].label;
            EXPECT_GE(ticks[i].at, plot.x);
            EXPECT_LE(ticks[i].at, plot.x + plot.width);
            EXPECT_GE(ticks[i].labelX, 0);
            // Labels may reach past the plot, but never past the chart's own width.
            EXPECT_LE(ticks[i].labelX + Width(ticks[i].label), kWidth + 1e-9);
            if (i > 0) {
                // Each label starts strictly after the previous label ends, which is how ticks are
                // thinned so that labels never overlap.
                EXPECT_GT(ticks[i].labelX, ticks[i - 1].labelX + Width(ticks[i - 1].label))
                    << ticks[i].label;
            }
        }
    }
    // Two years from 5 March 2024: every second month from May, each tick at its first day.
    HistoryChart chart(
        {Point(k2024March5At10, {{"C", 1}}), Point(k2024March5At10 + 730 * kDay, {{"C", 1}})});
    chart.Layout(kWidth, kHeight, kText, Width);
    // May 2024 to March 2026 in steps of two months is twelve ticks. March 2024 falls before the
    // first commit.
    ASSERT_EQ(chart.TimeTicks().size(), 12u);
    EXPECT_EQ(chart.TimeTicks().front().label, "May 2024");
    EXPECT_EQ(chart.TimeTicks().back().label, "Mar 2026");
    // The first of May 2024, from which the first tick's x is derived.
    const std::int64_t may2024 = 1714521600;
    const ChartArea& plot = chart.Plot();
    // x grows linearly with time from the first commit to the last: 4,888,800 s is about 56.58
    // days, and 56.58/730 ≈ 0.0775 of the width.
    EXPECT_NEAR(
        chart.TimeTicks().front().at,
        plot.x + static_cast<double>(may2024 - k2024March5At10) / (730.0 * kDay) * plot.width,
        1e-6);
}

TEST(HistoryChart, ACommitDatedBeforeTheOneBeforeItStandsBesideIt) {
    HistoryChart chart({Point(10 * kDay, {{"C", 1}}), Point(30 * kDay, {{"C", 2}}),
                        Point(20 * kDay, {{"C", 3}}), Point(40 * kDay, {{"C", 4}})});
    chart.Layout(kWidth, kHeight, kText, Width);
    const auto& xs = chart.Xs();
    ASSERT_EQ(xs.size(), 4u);
    // A commit dated before its predecessor is not drawn back in time; it takes the predecessor's
    // x.
    EXPECT_DOUBLE_EQ(xs[1], xs[2]);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[2], xs[3]);
    // Of two points at one place the newer answers.
    EXPECT_EQ(chart.PointAt(xs[1]), 2);
}

// A repository may hold any date at all: one from the far future or past is drawn at the edge.
TEST(HistoryChart, ACommitOfAnyDateStillDraws) {
    // The extreme ends of the time range must not overflow the scale. Each point still lands
    // inside the plot, and the two stay apart.
    const std::int64_t cases[][2] = {
        {INT64_MIN, INT64_MAX},
        {k2024March5At10, INT64_MAX},
        {-62198755200 /* the year -1 */, -62135596800 /* the year 1 */},
    };
    for (const auto& [first, last] : cases) {
        HistoryChart chart({Point(first, {{"C", 1}}), Point(last, {{"C", 2}})});
        chart.Layout(kWidth, kHeight, kText, Width);
        ASSERT_FALSE(chart.TimeTicks().empty()) << first;
        for (const ChartTick& tick : chart.TimeTicks()) {
            EXPECT_GE(tick.at, chart.Plot().x) << tick.label;
            EXPECT_LE(tick.at, chart.Plot().x + chart.Plot().width) << tick.label;
        }
        EXPECT_LT(chart.Xs()[0], chart.Xs()[1]);
    }
    HistoryChart chart({Point(-62198755200, {{"C", 1}}), Point(-62135596800, {{"C", 2}})});
    chart.Layout(kWidth, kHeight, kText, Width);
    // The year before 1 is written as −1, with no year 0 skipped in between.
    EXPECT_EQ(chart.TimeTicks().front().label, "Jan -1");
    // Negative years are padded to three digits after the minus sign.
    EXPECT_EQ(CommitDate(-62198755200, 0), "-001-01-01 00:00 +0000");
    // A time and offset far out of range are expected to give the same text as 10'000'000'000'000
    // with −6,039 minutes.
    EXPECT_EQ(CommitDate(INT64_MAX, INT_MIN), CommitDate(10'000'000'000'000, -99 * 60 - 99));
}

TEST(HistoryChart, ThePointUnderTheMouseIsTheNearest) {
    HistoryChart chart(
        {Point(0, {{"C", 1}}), Point(10 * kDay, {{"C", 2}}), Point(40 * kDay, {{"C", 3}})});
    chart.Layout(kWidth, kHeight, kText, Width);
    const auto& xs = chart.Xs();
    // A quarter of the gap stays nearer to the point it starts from, so these probes check
    // nearest-point picking on both sides.
    const double quarter = (xs[1] - xs[0]) / 4;
    // Positions left or right of the plot answer with the first or last commit.
    EXPECT_EQ(chart.PointAt(-100), 0);
    EXPECT_EQ(chart.PointAt(xs[0] + quarter), 0);
    EXPECT_EQ(chart.PointAt(xs[1] - quarter), 1);
    EXPECT_EQ(chart.PointAt(xs[1] + quarter), 1);
    EXPECT_EQ(chart.PointAt(xs[2] - quarter), 2);
    EXPECT_EQ(chart.PointAt(1e9), 2);
    // The hover targets tile the plot, each around its point.
    const ChartArea& plot = chart.Plot();
    EXPECT_DOUBLE_EQ(chart.SpanOf(0).first, plot.x);
    EXPECT_DOUBLE_EQ(chart.SpanOf(2).second, plot.x + plot.width);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LE(chart.SpanOf(i).first, xs[i]);
        EXPECT_GE(chart.SpanOf(i).second, xs[i]);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(chart.SpanOf(i).first, chart.SpanOf(i - 1).second);
        }
        // The middle of each hover span maps back to that span's own commit.
        EXPECT_EQ(chart.PointAt((chart.SpanOf(i).first + chart.SpanOf(i).second) / 2),
                  static_cast<int>(i));
    }
}

TEST(HistoryChart, NoCommitOrOneCommitStillDraws) {
    HistoryChart empty({});
    empty.Layout(kWidth, kHeight, kText, Width);
    EXPECT_TRUE(empty.Bands().empty());
    EXPECT_TRUE(empty.TimeTicks().empty());
    // With no commit, PointAt answers −1, and the lines axis still has its 0 tick.
    EXPECT_EQ(empty.PointAt(100), -1);
    EXPECT_EQ(empty.LineTicks().front().label, "0");

    HistoryChart one({Point(k2024March5At10, {{"C", 0}})});  // and no lines at all
    one.Layout(kWidth, kHeight, kText, Width);
    ASSERT_EQ(one.Bands().size(), 1u);
    ASSERT_EQ(one.TimeTicks().size(), 1u);
    EXPECT_EQ(one.TimeTicks()[0].label, "5 Mar 2024");
    EXPECT_EQ(one.PointAt(0), 0);
    // With no lines at all, Top is kept at least 1, so the axis still has a height.
    EXPECT_GE(one.Top(), 1);
    // A single commit is a band across the plot.
    const auto outline = one.Outline(one.Bands()[0]);
    // A single commit has one x, so its band is drawn as a rectangle across the whole plot: two
    // top corners, then two bottom corners.
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_DOUBLE_EQ(outline[0].first, one.Plot().x);
    EXPECT_DOUBLE_EQ(outline[1].first, one.Plot().x + one.Plot().width);

    // Too small a chart still lays out without a negative size.
    HistoryChart tiny({Point(0, {{"C", 5}}), Point(kDay, {{"C", 6}})});
    // The chart is smaller than its own margins and labels, yet the plot keeps a positive size.
    tiny.Layout(10, 10, kText, Width);
    EXPECT_GT(tiny.Plot().width, 0);
    EXPECT_GT(tiny.Plot().height, 0);
}

TEST(HistoryChart, DetailsTellTheCommitItsTotalsAndItsBandsAsText) {
    HistoryPoint point = Point(k2024March5At10, {{"C++", 1200}, {"<b>x</b>", 3}});
    // Offsets are in minutes: −330 is −5:30, so 10:00 UTC is written as 04:30 −0530.
    point.commitOffset = -330;
    // The escape byte and the lone 0xff byte come out as replacement characters. The direction
    // override is spelled out as [U+202E].
    point.summary = "Fix \x1b[31mred\xe2\x80\xae and <i>\xff";
    // The split gives code, comment and blank lines, and it is written after the total in that
    // order.
    point.split = {1000, 150, 53};
    point.failure = "an object is missing";
    HistoryChart chart({point});
    chart.Layout(kWidth, kHeight, kText, Width);
    // The hash is cut to ten characters, and a band's name stays as written, markup and all, since
    // these lines are plain text.
    EXPECT_EQ(chart.Details(point, 0),
              (std::vector<std::string>{
                  "0123456789  2024-03-05 04:30 -0530",
                  "Fix \xef\xbf\xbd[31mred[U+202E] and <i>\xef\xbf\xbd",
                  "2 files, 1,203 lines (1,000 code, 150 comment, 53 blank)",
                  "C++: 1,200 lines",
                  "<b>x</b>: 3 lines",
                  "Not complete: an object is missing",
              }));
}

TEST(HistoryChart, CommitDatesAreWrittenInTheirZone) {
    const struct {
        std::int64_t time;
        int offset;
        const char* text;
    } cases[] = {
        {k2024March5At10, 0, "2024-03-05 10:00 +0000"},
        {k2024March5At10, 60, "2024-03-05 11:00 +0100"},
        {k2024March5At10, -600, "2024-03-05 00:00 -1000"},
        {k2024March5At10, 825, "2024-03-05 23:45 +1345"},
        {-3600, 0, "1969-12-31 23:00 +0000"},
        {951782400 /* a leap day */, 0, "2000-02-29 00:00 +0000"},
    };
    // The year 2000 has a 29 February, so the leap day must be written rather than rolled into
    // March.
    for (const auto& c : cases) EXPECT_EQ(CommitDate(c.time, c.offset), c.text);
}

}  // namespace
}  // namespace mirrel::report
