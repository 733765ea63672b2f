// The page's text: every name escaped, bidirectional controls shown as their code, unreadable
// files marked, and a failed count's reason in the summary.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/HtmlPage.h"

namespace mirrel::report {
namespace {

// Each pair is a raw name and the exact text the page must show. HTML specials become entities.
// Each byte that is not valid UTF-8, and each control such as BEL or DEL, becomes one U+FFFD, so
// "\xe2\x80" cut short gives two. Bidirectional controls become "[U+XXXX]". Ordinary right-to-left
// letters such as Hebrew pass through unchanged.
TEST(HtmlPage, NamesAreTextThatCannotTurnThePageAround) {
    const std::pair<std::string, std::string> cases[] = {
        {"a<b>&\"c\"'.h", "a&lt;b&gt;&amp;&quot;c&quot;&#39;.h"},
        {"bad\xff\xfe.h", "bad\xef\xbf\xbd\xef\xbf\xbd.h"},  // not UTF-8
        {"bell\a\x7f.h", "bell\xef\xbf\xbd\xef\xbf\xbd.h"},
        {"rtl\xe2\x80\xaegnp.exe", "rtl[U+202E]gnp.exe"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9",
         "[U+200E][U+200F][U+061C][U+202A][U+2066][U+2069]"},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.h",
         "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.h"},  // Hebrew stays
        {"\xe2\x80\xae", "[U+202E]"},
        {"cut\xe2\x80", "cut\xef\xbf\xbd\xef\xbf\xbd"},
    };
    // The raw name is streamed on failure so the failing case can be found.
    for (const auto& [name, shown] : cases) EXPECT_EQ(HtmlEscaped(name), shown) << name;
}

TEST(HtmlPage, UnreadableFilesAreMarkedAndAFailedCountSaysWhy) {
    breakdown::BreakdownTree tree("/p");
    tree.Add("/p/a.h", 4);
    // b.h is added with the extra arguments the page later shows as "could not be read", including
    // the message used in its title.
    tree.Add("/p/b.h", 0, true, 0, "/p/b.h may not be read.");
    tree.Add("/p/c.h", 0);
    tree.Finish();
    const breakdown::BreakdownChoice choice;
    // An incomplete count whose failure path and message are expected after "Failed:" in the
    // summary.
    const breakdown::CountEnd end{false, 4, {}, "/p/q", "/p/q could not be listed"};
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteHtmlPage(file, {tree, choice, end, {}});
    // Writing leaves the position at the end of the temporary file, so ftell is the page's size.
    // rewind then reads it back from the start.
    std::string page(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(page.data(), 1, page.size(), file), page.size());
    std::fclose(file);
    // The summary counts all three files, the unreadable and the empty one included, against the 4
    // lines of a.h.
    EXPECT_NE(page.find("<p id=\"summary\">3 files, 4 lines. <span class=\"unreadable\">1 file "
                        "could not be read.</span> Failed: /p/q could not be listed</p>"),
              std::string::npos);
    // The ids follow the order the files were added: b.h is 2 and c.h is 3. All three have the
    // root folder, 0, as parent.
    EXPECT_NE(page.find("<tr class=\"file unreadable\" data-id=\"2\" data-parent=\"0\" "
                        "data-name=\"b.h\""),
              std::string::npos);
    EXPECT_NE(page.find("title=\"b.h: /p/b.h may not be read.\">b.h <span class=\"mark\">could "
                        "not be read</span></td>"),
              std::string::npos);
    // An empty file is not unreadable.
    EXPECT_NE(page.find("<tr class=\"file\" data-id=\"3\" data-parent=\"0\" data-name=\"c.h\""),
              std::string::npos);
}

}  // namespace
}  // namespace mirrel::report
