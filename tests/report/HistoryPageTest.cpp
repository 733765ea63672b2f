// The history page's text: every name, message and note from the repository stays text, the
// chart's hover targets carry each commit's totals, and a history of no commit or of one commit
// still makes a whole page. tests/report/check-history-page.py loads the same pages in Chromium.

#include <gtest/gtest.h>

#include <string>

#include "report/HistoryPage.h"
#include "tests/report/HistorySamples.h"

namespace mirrel::report {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(HistoryPage, WhatTheRepositoryWroteStaysText) {
    const std::string page = HistoryPageHtml(samples::Hostile());
    // The page has no script of its own, and none gets in.
    EXPECT_EQ(Count(page, "<script"), 0u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "<b>"), 0u);
    EXPECT_NE(page.find("<title>Lines over time of /r/&lt;img src=x onerror=alert(1)&gt; "
                        "&amp; &quot;q&quot; &#39;s&#39;</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"summary\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; "
                        "&amp; [U+202E]txt.exe"),
              std::string::npos);
    EXPECT_NE(page.find("<th>&lt;b&gt;Folder&lt;/b&gt;</th>"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"note\">Shallow &lt;history&gt;: from 2024-01-01</p>"),
              std::string::npos);
    EXPECT_NE(page.find("not complete: tree &lt;abc&gt; is missing"), std::string::npos);
    // The hover text is escaped once, after the controls were made visible.
    EXPECT_NE(page.find("\n&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; "
                        "[U+202E]txt.exe\xef\xbf\xbd\n"),
              std::string::npos);
}

TEST(HistoryPage, EachCommitHasAHoverTargetWithItsTotals) {
    const HistoryPageInput input = samples::Growing();
    const std::string page = HistoryPageHtml(input);
    EXPECT_EQ(Count(page, "<rect class=\"point\""), input.points.size());
    const HistoryPoint& last = input.points.back();
    const std::string target = "<rect class=\"point\" data-index=\"" +
                               std::to_string(input.points.size() - 1) + "\" data-lines=\"" +
                               std::to_string(last.lines) + "\"";
    EXPECT_NE(page.find(target), std::string::npos) << target;
    EXPECT_NE(page.find("<p id=\"summary\">30 commits from 2023-11-14 to 2024-08-01. The last: "
                        "3 files, 2,085 lines.</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<h2>Lines by language</h2>"), std::string::npos);
    EXPECT_EQ(Count(page, "<tr>"), input.points.size() + 1);  // the head and a row a commit
}

TEST(HistoryPage, NoCommitOrOneCommitMakesAWholePage) {
    const std::string empty = HistoryPageHtml(samples::Empty());
    EXPECT_NE(empty.find("<p id=\"summary\">No commits.</p>"), std::string::npos);
    EXPECT_EQ(Count(empty, "<svg"), 0u);
    EXPECT_TRUE(empty.ends_with("</body>\n</html>\n"));

    const std::string one = HistoryPageHtml(samples::One());
    EXPECT_NE(one.find("<p id=\"summary\">1 commit of 2024-03-05. The last: 1 file, 12 lines.</p>"),
              std::string::npos);
    EXPECT_EQ(Count(one, "<path class=\"band\""), 1u);
    EXPECT_EQ(Count(one, "<rect class=\"point\""), 1u);
    EXPECT_NE(one.find("<h2>Lines by folder</h2>"), std::string::npos);
}

TEST(HistoryPage, AHistoryCountedOnlyInPartSaysWhyItStopped) {
    HistoryPageInput input = samples::Growing();
    input.failure = "object <abc> is missing";
    const std::string page = HistoryPageHtml(input);
    EXPECT_NE(page.find("<p id=\"failure\">Failed: object &lt;abc&gt; is missing</p>"),
              std::string::npos);
    EXPECT_EQ(HistoryPageHtml(samples::Growing()).find("id=\"failure\""), std::string::npos);
}

}  // namespace
}  // namespace mirrel::report
