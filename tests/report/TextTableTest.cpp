#include <gtest/gtest.h>

#include "report/TextTable.h"

namespace mirrel::report {
namespace {

using Align = TableColumn::Align;

// Columns as wide as their widest cell and at least their minimum, numbers to the right, a name
// that ends its row never padded, a short row leaving the columns after it out.
TEST(TextTable, AlignsEveryRowToTheWidestCellOfEachColumn) {
    TextTable table(
        {{Align::Left, 4}, {Align::Right, 0, 2}, {Align::Left, 3, 1}, {Align::Left, 0, 2}});
    table.Add({"type", "lines", "", "name"});
    table.Add({"c", "1234567", "###", "src/a.cpp"});
    table.Add({"total", "9"});
    table.Add({});
    EXPECT_EQ(table.Text(),
              "type     lines      name\n"
              "c      1234567 ###  src/a.cpp\n"
              "total        9\n"
              "\n");
}

}  // namespace
}  // namespace mirrel::report
