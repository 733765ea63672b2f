// The one encoder per form: the same record in tsv, csv and json, in each layout; a record keeps
// its first columns where they are whatever columns follow.

#include <gtest/gtest.h>

#include <string>

#include "report/RecordEncoder.h"

namespace mirrel::report {
namespace {

TEST(RecordEncoder, EachFormWritesTheSameRecordInTheLayoutsColumns) {
    // One path with every character a form must treat specially, so each encoder's escaping shows
    // in the same record.
    const std::string odd =
        "/r/a\tb,\"c\"\n\xff\xe2\x80\xae.h";  // TAB, comma, quote, LF, not UTF-8, U+202E
    // Every field any count layout uses is filled, so each layout shows which columns it picks.
    const Record file{.kind = RecordKind::File,
                      .lines = 7,
                      .path = odd,
                      .message = "could not be read",
                      .split = {4, 2, 1},
                      .files = 1,
                      .type = "cpp"};
    struct Case {
        const char* what;
        Layout layout;
        std::string tsvHeader, tsv, csv, json;
    };
    // TSV writes TAB and LF as \t and \n and keeps the quote, the comma, the stray 0xFF and U+202E
    // as raw bytes.
    const std::string tsvPath = "/r/a\\tb,\"c\"\\n\xff\xe2\x80\xae.h";
    // CSV wraps the field in quotes and doubles each inner quote. TAB and LF stay literal inside
    // the quotes.
    const std::string csvPath = "\"/r/a\tb,\"\"c\"\"\n\xff\xe2\x80\xae.h\"";
    // JSON replaces 0xFF with U+FFFD and escapes U+202E. path_base64 keeps the exact original
    // bytes.
    const std::string jsonPath =
        "\"path\":\"/r/a\\tb,\\\"c\\\"\\n\xef\xbf\xbd\\u202e.h\",\"path_base64\":"
        "\"L3IvYQliLCJjIgr/4oCuLmg=\"";
    // The first four columns are the same in every layout, and the extra columns come after them:
    // code, comment and blank for the split, files and type for the breakdown. JSON puts error
    // last. CSV rows end in CR LF and TSV rows in LF.
    const Case cases[] = {
        {"plain", CountLayout(false, false), "kind\tlines\tpath\tmessage\n",
         "file\t7\t" + tsvPath + "\tcould not be read\n",
         "file,7," + csvPath + ",could not be read\r\n",
         "{\"kind\":\"file\"," + jsonPath + ",\"lines\":7,\"error\":\"could not be read\"}"},
        {"split", CountLayout(true, false), "kind\tlines\tpath\tmessage\tcode\tcomment\tblank\n",
         "file\t7\t" + tsvPath + "\tcould not be read\t4\t2\t1\n",
         "file,7," + csvPath + ",could not be read,4,2,1\r\n",
         "{\"kind\":\"file\"," + jsonPath +
             ",\"lines\":7,\"code\":4,\"comment\":2,\"blank\":1,\"error\":\"could not be read\"}"},
        {"breakdown", CountLayout(false, true), "kind\tlines\tpath\tmessage\tfiles\ttype\n",
         "file\t7\t" + tsvPath + "\tcould not be read\t1\tcpp\n",
         "file,7," + csvPath + ",could not be read,1,cpp\r\n",
         "{\"kind\":\"file\"," + jsonPath +
             ",\"lines\":7,\"files\":1,\"type\":\"cpp\",\"error\":\"could not be read\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DelimitedHeader(kTsv, c.layout), c.tsvHeader);
        EXPECT_EQ(DelimitedRecord(kTsv, c.layout, file), c.tsv);
        EXPECT_EQ(DelimitedRecord(kCsv, c.layout, file), c.csv);
        std::string json;
        // AppendJsonRecord adds one object with no separator or newline after it.
        AppendJsonRecord(json, c.layout, file);
        EXPECT_EQ(json, c.json);
    }
}

TEST(RecordEncoder, TypeRecordsHaveNoPathAndTheEndSaysWhyTheCountFailed) {
    const Layout layout = CountLayout(false, true);
    // A type record has no path. TSV keeps its path and message columns empty so the later columns
    // stay in place, and JSON leaves the path fields out.
    const Record type{.kind = RecordKind::Type, .lines = 12, .files = 3, .type = "java"};
    EXPECT_EQ(DelimitedRecord(kTsv, layout, type), "type\t12\t\t\t3\tjava\n");
    std::string json;
    AppendJsonRecord(json, layout, type);
    EXPECT_EQ(json, "{\"kind\":\"type\",\"lines\":12,\"files\":3,\"type\":\"java\"}");

    std::string end;
    // The end text starts with a comma, so it continues an object written before it. A complete
    // count carries no failure object.
    AppendJsonEnd(end, true, {}, {});
    EXPECT_EQ(end, ",\"complete\":true");
    end.clear();
    // The failure's path gets the same replacement plus base64 as a record's path, and its message
    // has its ESC escaped.
    AppendJsonEnd(end, false, "/r/\xff", "cannot list\x1b");
    EXPECT_EQ(end,
              ",\"complete\":false,\"failure\":{\"path\":\"/r/\xef\xbf\xbd\",\"path_base64\":"
              "\"L3Iv/w==\",\"message\":\"cannot list\\u001b\"}");
}

TEST(RecordEncoder, DiffRowsShowABinaryFilesChangeAsUnknown) {
    const Record renamed{.kind = RecordKind::Diff,
                         .path = "b\xff.h",
                         .status = "renamed",
                         .oldPath = "a.h",
                         .linesA = 4,
                         .linesB = 5,
                         .added = 1,
                         .removed = 0};
    // A copy of the renamed row, turned into a binary change with no old path.
    Record binary = renamed;
    binary.status = "modified";
    binary.oldPath = {};
    binary.binary = true;
    EXPECT_EQ(DelimitedHeader(kCsv, DiffLayout(false)),
              "status,lines_a,lines_b,added,removed,path,old_path\r\n");
    // In diff rows the status and counts come first and the paths last. TSV keeps the 0xFF byte
    // raw.
    EXPECT_EQ(DelimitedRecord(kTsv, DiffLayout(false), renamed),
              "renamed\t4\t5\t1\t0\tb\xff.h\ta.h\n");
    // A binary file's added and removed counts are shown as "-" in TSV, and its empty old path
    // still takes a column.
    EXPECT_EQ(DelimitedRecord(kTsv, DiffLayout(false), binary),
              "modified\t4\t5\t-\t-\tb\xff.h\t\n");
    std::string json;
    AppendJsonRecord(json, DiffLayout(true), renamed);
    AppendJsonRecord(json, DiffLayout(true), binary);
    // Two records appended in a row sit back to back with nothing between. JSON gives an unknown
    // count as null, leaves out an empty old_path, and always writes binary.
    EXPECT_EQ(json,
              "{\"status\":\"renamed\",\"path\":\"b\xef\xbf\xbd.h\",\"path_base64\":\"Yv8uaA==\","
              "\"old_path\":\"a.h\",\"lines_a\":4,\"lines_b\":5,\"added\":1,\"removed\":0,"
              "\"binary\":false}"
              "{\"status\":\"modified\",\"path\":\"b\xef\xbf\xbd.h\",\"path_base64\":\"Yv8uaA==\","
              "\"lines_a\":4,\"lines_b\":5,\"added\":null,\"removed\":null,\"binary\":true}");
}

}  // namespace
}  // namespace mirrel::report
