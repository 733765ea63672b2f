#pragma once
// The calendar arithmetic of a history's dates: a commit's time as its zone wrote it, and the
// day it falls on.

#include <cstdint>
#include <string>

namespace mirrel {

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// The proleptic Gregorian date of a day counted from 1970-01-01 (day 0).
CivilDate DateOfDay(std::int64_t days);

// The day (from 1970-01-01) that `seconds` since 1970 fall on; negative before it.
std::int64_t DayOf(std::int64_t seconds);

// "2024-03-01T12:00:05+01:00": `time` (seconds since 1970, UTC) in the zone `offset` minutes east.
std::string IsoDate(std::int64_t time, int offset);

}  // namespace mirrel
