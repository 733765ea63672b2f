/*
 * Turns seconds since 1970 into calendar dates and local ISO times. DayOf floors seconds to a day
 * count, DateOfDay turns that count into a Gregorian date, and IsoDate shifts by the zone first,
 * then joins both.
 */
#include "HistoryDates.h"

#include <cstdio>

namespace mirrel {
namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity: FloorDiv(-1, 86400) is -1, not 0, so one second before 1970
    // falls on day -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

// H. Hinnant's civil_from_days.
CivilDate DateOfDay(std::int64_t days) {
    // Counts days from 0000-03-01, so each leap day falls last in its year.
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March here, so January and February (month <= 2) belong to the next year.
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t DayOf(std::int64_t seconds) { return FloorDiv(seconds, 86400); }

std::string IsoDate(std::int64_t time, int offset) {
    // The shift comes before the day is taken: offset 60 adds 3600 seconds, and `second` stays
    // within 0 to 86399.
    const std::int64_t local = time + std::int64_t{offset} * 60;
    const std::int64_t day = DayOf(local);
    const std::int64_t second = local - day * 86400;
    const CivilDate date = DateOfDay(day);
    const int zone = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60), offset < 0 ? '-' : '+', zone / 60, zone % 60);
    return text;
}

}  // namespace mirrel
