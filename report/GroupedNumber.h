#pragma once
// A number as a person reads it in a table: its digits grouped by thousands ("1,234,567").

#include <cstdint>
#include <string>

namespace mirrel::report {

std::string GroupedNumber(std::int64_t number);

}  // namespace mirrel::report
