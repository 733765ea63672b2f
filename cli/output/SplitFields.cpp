/*
 * Both helpers put the separator before each item, so the result starts with one and appends
 * directly after the first field.
 */
#include "SplitFields.h"

namespace mirrel::cli {

std::string SplitHeader(char separator) {
    std::string header;
    for (const std::string_view name : {"code", "comment", "blank"}) {
        header += separator;
        header += name;
    }
    return header;
}

std::string SplitColumns(const LineSplit& split, char separator) {
    std::string columns;
    // The order code, comment, blank matches SplitHeader.
    for (const std::int64_t figure : {split.code, split.comment, split.blank}) {
        columns += separator;
        columns += std::to_string(figure);
    }
    return columns;
}

}  // namespace mirrel::cli
