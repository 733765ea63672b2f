/*
 * Formats a signed integer with a comma every three digits, keeping any minus sign in front.
 */
#include "GroupedNumber.h"

namespace mirrel::report {

std::string GroupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number);
    const std::size_t sign = digits.starts_with('-') ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: 1234567
        // gives 1,234,567.
        if (i > sign && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace mirrel::report
