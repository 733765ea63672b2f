/*
 * Renders the added rows in two passes: first each column's width in bytes, then each row padded
 * to those widths.
 */
#include "TextTable.h"

#include <algorithm>

namespace mirrel::report {

std::string TextTable::Text() const {
    std::vector<std::size_t> widths;
    for (const TableColumn& column : m_columns) widths.push_back(column.minWidth);
    for (const auto& row : m_rows) {
        // Cells past the last column are skipped here and below, so they neither widen a column
        // nor print.
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string text;
    for (const auto& row : m_rows) {
        for (std::size_t i = 0; i < row.size() && i < m_columns.size(); ++i) {
            const TableColumn& column = m_columns[i];
            if (i > 0) text.append(column.gap, ' ');
            const std::size_t padding = widths[i] - row[i].size();
            if (column.align == TableColumn::Align::Right) {
                // A right-aligned cell is padded on its left: "42" in a column 7 wide gets five
                // spaces before it.
                text.append(padding, ' ').append(row[i]);
            } else {
                text += row[i];
                if (i + 1 < row.size()) text.append(padding, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace mirrel::report
