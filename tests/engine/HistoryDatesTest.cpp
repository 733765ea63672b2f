// The dates of a history's records: a commit's time as its zone wrote it, across the edges the
// calendar arithmetic can get wrong (a zone that moves the day, leap days, before 1970).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/history/HistoryDates.h"

namespace mirrel {
namespace {

TEST(HistoryDates, IsoDateIsTheTimeInItsOwnZone) {
    const struct {
        std::int64_t time;
        int offset;
        const char* expected;
    } cases[] = {
        {0, 0, "1970-01-01T00:00:00+00:00"},
        {1675134000 + 86399, 0, "2023-02-01T02:59:59+00:00"},  // into the next month
        {1675134000, -300, "2023-01-30T22:00:00-05:00"},       // the day before, in UTC-5
        {1675134000, 330, "2023-01-31T08:30:00+05:30"},
        {951782400, 0, "2000-02-29T00:00:00+00:00"},  // a leap day of a century
        {-1, 0, "1969-12-31T23:59:59+00:00"},
        {-86400 * 365, -60, "1968-12-31T23:00:00-01:00"},
        {4102444800, 0, "2100-01-01T00:00:00+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsoDate(c.time, c.offset), c.expected) << c.time << " " << c.offset;
    }
}

TEST(HistoryDates, DaysAndDatesAgree) {
    EXPECT_EQ(DayOf(-1), -1);
    EXPECT_EQ(DayOf(86400), 1);
    // Every day of four centuries turns into the next date, with the right month lengths.
    CivilDate previous = DateOfDay(-1);
    EXPECT_EQ(previous.year, 1969);
    for (std::int64_t day = 0; day < 146097; ++day) {
        const CivilDate date = DateOfDay(day);
        const bool sameMonth = date.year == previous.year && date.month == previous.month;
        ASSERT_TRUE(sameMonth ? date.day == previous.day + 1 : date.day == 1) << day;
        if (!sameMonth) {
            const int length = previous.day;
            const std::int64_t y = previous.year;
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            const int expected = previous.month == 2 ? (leap ? 29 : 28)
                                 : (previous.month == 4 || previous.month == 6 ||
                                    previous.month == 9 || previous.month == 11)
                                     ? 30
                                     : 31;
            ASSERT_EQ(length, expected) << y << "-" << previous.month;
        }
        previous = date;
    }
}

}  // namespace
}  // namespace mirrel
