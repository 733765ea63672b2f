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
    for (const std::int64_t figure : {split.code, split.comment, split.blank}) {
        columns += separator;
        columns += std::to_string(figure);
    }
    return columns;
}

void AppendJsonSplit(std::string& out, const LineSplit& split) {
    out += ",\"code\":" + std::to_string(split.code) +
           ",\"comment\":" + std::to_string(split.comment) +
           ",\"blank\":" + std::to_string(split.blank);
}

}  // namespace mirrel::cli
