#pragma once
// The one encoder of the tables that mirrel-count prints for a person (--by-dir, --top,
// --type all, --diff): columns aligned by padding with spaces.

#include <cstddef>
#include <string>
#include <vector>

namespace mirrel::report {

struct TableColumn {
    enum class Align { Left, Right };
    Align align = Align::Right;
    std::size_t minWidth = 0;  // the column is as wide as its widest cell, and at least this
    std::size_t gap = 1;       // spaces before the column; none before the first
};

class TextTable {
public:
    explicit TextTable(std::vector<TableColumn> columns) : m_columns(std::move(columns)) {}

    // A row of cells, at most one per column; a shorter row leaves the columns after it empty.
    // Cells are taken as they are: a name is made safe for its reader before it comes here.
    void Add(std::vector<std::string> cells) { m_rows.push_back(std::move(cells)); }

    // Every row on a line of its own. A left-aligned cell that ends its row is not padded, so that
    // no line ends in spaces for a name; widths count bytes, so only the last column, where the
    // names stand, may hold text that is not ASCII.
    std::string Text() const;

private:
    std::vector<TableColumn> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace mirrel::report
