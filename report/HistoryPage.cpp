/*
 * Builds the whole history page as one HTML string: a head with a content security policy and the
 * style, a summary sentence, optional failure and note paragraphs, and, when there are commits, a
 * legend, an SVG chart and a table. One HistoryChart is built from the points and shared by all
 * three parts. Legend and Table read only the bands and lines the constructor set, while Chart
 * first lays the chart out at a fixed size and then reads its geometry. Text from the repository
 * is escaped with HtmlEscaped where it enters the markup.
 */
#include "HistoryPage.h"

#include <cstdio>

#include "GroupedNumber.h"
#include "HistoryChart.h"
#include "HtmlPage.h"
#include "report/PageResources.h"

namespace mirrel::report {
namespace {

// The chart's size in SVG units; both the viewBox and the width and height attributes use it, so
// one unit is drawn as one pixel.
constexpr double kChartWidth = 960, kChartHeight = 420;
constexpr double kTextHeight = 11;  // svg text's font size in the page's style

// What the chart adds to the page's style: the bands, the axes, and the commit under the mouse.
constexpr std::string_view kChartStyle =
    "svg path.band{stroke:#fff;stroke-width:.5}svg line.grid{stroke:#ddd}"
    "svg line.axis{stroke:#888}svg text.tick{fill:#444}svg text.end{text-anchor:end}"
    "svg rect.point{fill:#000;fill-opacity:0}svg rect.point:hover{fill-opacity:.12}"
    "#note,#failure{color:#a00}td.summary,th.summary{text-align:left;white-space:normal}"
    // A column a band: the table scrolls on its own, and the commit's id is never broken.
    ".wide{overflow-x:auto}#points td:first-child,#points th:first-child{white-space:nowrap;"
    "word-break:normal}td.commit{font-family:ui-monospace,monospace}"
    "td.summary{min-width:16em}";

std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// About how wide the page's chart draws a label: 11px text, a little over half as wide a letter.
double LabelWidth(std::string_view text) {
    // Counts UTF-8 code points rather than bytes by skipping continuation bytes (10xxxxxx), so
    // "Mär" counts 3 letters and measures 19.8.
    std::size_t letters = 0;
    for (const char c : text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<double>(letters) * 6.6;
}

std::string Summary(const HistoryPageInput& input) {
    const auto& points = input.points;
    // An empty history gives this sentence alone; HistoryPageHtml then draws no chart or table.
    if (points.empty()) return "No commits.";
    const HistoryPoint& last = points.back();
    std::string text = GroupedNumber(static_cast<std::int64_t>(points.size())) +
                       (points.size() == 1 ? " commit" : " commits");
    if (points.size() == 1) {
        // substr(0, 10) keeps the date part of CommitDate's text and drops the time and zone.
        text += " of " + CommitDate(last.commitTime, last.commitOffset).substr(0, 10);
    } else {
        text += " from " +
                CommitDate(points.front().commitTime, points.front().commitOffset).substr(0, 10) +
                " to " + CommitDate(last.commitTime, last.commitOffset).substr(0, 10);
    }
    text += ". The last: " + breakdown::FilesText(last.files) + ", " + GroupedNumber(last.lines) +
            " lines.";
    std::int64_t incomplete = 0;
    // The result goes into the page unescaped, so it holds only numbers, dates and fixed words;
    // the span's class is the same one that marks an incomplete commit's table row.
    for (const HistoryPoint& point : points) incomplete += point.failure.empty() ? 0 : 1;
    if (incomplete > 0) {
        text += " <span class=\"unreadable\">" + GroupedNumber(incomplete) +
                (incomplete == 1 ? " commit was" : " commits were") + " not read whole.</span>";
    }
    return text;
}

std::string Legend(const HistoryChart& chart) {
    std::string html = "<p id=\"legend\">";
    // Largest first, as the bands stand from the bottom up.
    for (const ChartBand& band : chart.Bands()) {
        // The swatch's colour goes into a style attribute as CssColour returns it; the keys follow
        // Bands(), the bottom band first.
        html += "<span class=\"key\"><span class=\"swatch\" style=\"background:" +
                breakdown::CssColour(band.colour) + "\"></span>" + HtmlEscaped(band.name) +
                "</span> ";
    }
    return html + "</p>\n";
}

std::string Chart(const HistoryPageInput& input, HistoryChart& chart) {
    // Layout fills in the plot, the ticks, the outlines and the spans read below; it has to run
    // before any of them is used.
    chart.Layout(kChartWidth, kChartHeight, kTextHeight, LabelWidth);
    const ChartArea& plot = chart.Plot();
    const double bottom = plot.y + plot.height, right = plot.x + plot.width;
    std::string svg = "<svg id=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Fixed(kChartWidth) + " " + Fixed(kChartHeight) + "\" width=\"" +
                      Fixed(kChartWidth) + "\" height=\"" + Fixed(kChartHeight) +
                      "\" role=\"img\" aria-label=\"Lines over time\">\n";
    // Each line of the grid says its lines, for a reader of the page's numbers.
    for (const ChartTick& tick : chart.LineTicks()) {
        // The label is GroupedNumber's text, so dropping its commas gives back the plain value,
        // e.g. "1,200" is written as data-lines="1200".
        std::string value;
        for (const char c : tick.label) {
            if (c != ',') value += c;
        }
        svg += "<line class=\"grid\" data-lines=\"" + value + "\" x1=\"" + Fixed(plot.x) +
               "\" x2=\"" + Fixed(right) + "\" y1=\"" + Fixed(tick.at) + "\" y2=\"" +
               Fixed(tick.at) + "\"/>\n";
    }
    for (const ChartBand& band : chart.Bands()) {
        std::string path;
        for (const auto& [x, y] : chart.Outline(band)) {
            // Each outline becomes one path: M to its first corner, L to each next one, and Z to
            // close it.
            path += path.empty() ? "M" : " L";
            path += Fixed(x) + "," + Fixed(y);
        }
        svg += "<path class=\"band\" d=\"" + path + " Z\" fill=\"" +
               breakdown::CssColour(band.colour) + "\"><title>" + HtmlEscaped(band.name) +
               "</title></path>\n";
    }
    svg += "<line class=\"axis\" x1=\"" + Fixed(plot.x) + "\" x2=\"" + Fixed(right) + "\" y1=\"" +
           Fixed(bottom) + "\" y2=\"" + Fixed(bottom) + "\"/>\n<line class=\"axis\" x1=\"" +
           Fixed(plot.x) + "\" x2=\"" + Fixed(plot.x) + "\" y1=\"" + Fixed(plot.y) + "\" y2=\"" +
           Fixed(bottom) + "\"/>\n";
    for (const ChartTick& tick : chart.LineTicks()) {
        // Line labels are right-aligned six units left of the plot; adding a third of the text
        // height lowers the baseline so the text sits about centred on its grid line.
        svg += "<text class=\"tick end\" x=\"" + Fixed(plot.x - 6) + "\" y=\"" +
               Fixed(tick.at + kTextHeight / 3) + "\">" + tick.label + "</text>\n";
    }
    for (const ChartTick& tick : chart.TimeTicks()) {
        // Each time tick is a four-unit mark below the axis with its label under it, starting at
        // labelX, which Layout has already kept inside the chart's width.
        svg += "<line class=\"axis\" x1=\"" + Fixed(tick.at) + "\" x2=\"" + Fixed(tick.at) +
               "\" y1=\"" + Fixed(bottom) + "\" y2=\"" + Fixed(bottom + 4) +
               "\"/>\n<text class=\"tick\" x=\"" + Fixed(tick.labelX) + "\" y=\"" +
               Fixed(bottom + 6 + kTextHeight) + "\">" + tick.label + "</text>\n";
    }
    // A column per commit, as wide as half the way to its neighbours, telling the commit and its
    // totals on hover.
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        // The columns meet half way between neighbouring points, so every x of the plot falls in
        // one column, and the first and last columns reach the plot's edges.
        const auto [left, end] = chart.SpanOf(i);
        std::string title;
        for (const std::string& line : chart.Details(input.points[i], i)) {
            if (!title.empty()) title += '\n';
            // Each detail line is escaped for the title and joined to the others with newlines.
            title += HtmlEscaped(line);
        }
        // data-lines carries the stacked total without grouping; Totals() has one entry per point,
        // since the chart was built from these same points.
        svg += "<rect class=\"point\" data-index=\"" + std::to_string(i) + "\" data-lines=\"" +
               std::to_string(chart.Totals()[i]) + "\" x=\"" + Fixed(left) + "\" y=\"" +
               Fixed(plot.y) + "\" width=\"" + Fixed(end - left) + "\" height=\"" +
               Fixed(plot.height) + "\"><title>" + title + "</title></rect>\n";
    }
    return svg + "</svg>\n";
}

// Every commit with its totals and each band's lines, oldest first, as the chart reads.
std::string Table(const HistoryPageInput& input, const HistoryChart& chart) {
    bool split = false;
    // The code, comment and blank columns appear only when at least one commit has a split, and
    // then every row gets those three cells.
    for (const HistoryPoint& point : input.points) split = split || point.split.Lines() > 0;
    std::string html =
        "<h2>Commits</h2>\n<div class=\"wide\"><table id=\"points\"><thead><tr><th>Commit</th>"
        "<th>Date</th>"
        "<th>Files</th><th>Lines</th>";
    if (split) html += "<th>Code</th><th>Comment</th><th>Blank</th>";
    // One column per band, in the chart's bottom-first order, so each row's cells line up with
    // band.lines[i].
    for (const ChartBand& band : chart.Bands()) html += "<th>" + HtmlEscaped(band.name) + "</th>";
    html += "<th class=\"summary\">Summary</th></tr></thead><tbody>\n";
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const HistoryPoint& point = input.points[i];
        // The full commit id goes into the cell's title and the short one into the cell;
        // CommitDate's text is built only from numbers and fixed characters, so it goes in
        // unescaped.
        html += std::string("<tr") + (point.failure.empty() ? "" : " class=\"unreadable\"") +
                "><td class=\"commit\" title=\"" + HtmlEscaped(point.commit) + "\">" +
                HtmlEscaped(ShortCommit(point.commit)) + "</td><td>" +
                CommitDate(point.commitTime, point.commitOffset) + "</td><td>" +
                GroupedNumber(point.files) + "</td><td>" + GroupedNumber(point.lines) + "</td>";
        if (split) {
            html += "<td>" + GroupedNumber(point.split.code) + "</td><td>" +
                    GroupedNumber(point.split.comment) + "</td><td>" +
                    GroupedNumber(point.split.blank) + "</td>";
        }
        for (const ChartBand& band : chart.Bands())
            html += "<td>" + GroupedNumber(band.lines[i]) + "</td>";
        html += "<td class=\"summary\">" + HtmlEscaped(point.summary);
        // A commit that was not read whole keeps its row, marked by the unreadable class and a
        // note after its summary.
        if (!point.failure.empty())
            html += " <span class=\"mark\">not complete: " + HtmlEscaped(point.failure) + "</span>";
        html += "</td></tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

}  // namespace

std::string HistoryPageHtml(const HistoryPageInput& input) {
    // The title is escaped once and used in both <title> and <h1>; <bdi> keeps a right-to-left
    // name from reordering the words around it.
    const std::string title = HtmlEscaped(input.title);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing but the page's own style, whatever a name or a message holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Lines over time of " +
        title + "</title>\n<style>\n" + std::string(kPageStyle) + std::string(kChartStyle) +
        "\n</style>\n</head>\n<body>\n<h1>Lines over time of <bdi>" + title +
        "</bdi></h1>\n<p id=\"summary\">" + Summary(input) + "</p>\n";
    // This failure belongs to the run as a whole, unlike each point's failure; this paragraph and
    // the note are written only when their text is non-empty.
    if (!input.failure.empty()) {
        html += "<p id=\"failure\">Failed: " + HtmlEscaped(input.failure) + "</p>\n";
    }
    if (!input.note.empty()) html += "<p id=\"note\">" + HtmlEscaped(input.note) + "</p>\n";
    // The chart is built even when there are no points, but only a non-empty history draws its
    // legend, chart and table.
    HistoryChart chart(input.points);
    if (!input.points.empty()) {
        html += std::string("<h2>") + (input.byDir ? "Lines by folder" : "Lines by language") +
                "</h2>\n" + Legend(chart) + Chart(input, chart) + Table(input, chart);
    }
    return html + "</body>\n</html>\n";
}

}  // namespace mirrel::report
