// Calendar arithmetic, the date-time text, and readings taken through the clock source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>

#include <windows.h>

#include "BFTime.h"

// The cached UTC offset; a test that checks the caching starts from "not computed".
extern long sZuluOffset;

namespace {

const long kZuluNotComputed = 2147483647;

TEST(BFTime, DayCountOfYearFollowsTheGregorianRule) {
    struct { long year; long long want; } cases[] = {
        {1800, 0},      // before 1900 counts as 1900
        {1900, 0},
        {1901, 365},
        {1904, 1460},   // 1900 is no leap year
        {1905, 1826},   // 1904 is
        {2000, 36524},
        {2001, 36890},  // 2000 is a leap year
        {2004, 37985},
        {2100, 73049},
        {2101, 73414},  // 2100 is not
        {2400, 182621}, // one full 400-year cycle after 2000
        {2401, 182987}, // 2400 is
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFDayCountOfYear(c.year), c.want) << c.year;
}

TEST(BFTime, ZoneDifferenceRoundsHalvesAwayFromZero) {
    struct { long secs; long want; } cases[] = {
        {89, 60}, {-89, -60}, {29, 0}, {-29, 0}, {30, 60}, {-30, -60},
        {0, 0},   {1, 0},     {19800, 19800},     {3599, 3600}, {-18030, -18060},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFRoundToMinute(c.secs), c.want) << c.secs;
}

TEST(BFTime, DateTimeText) {
    // Day numbers: 2007 starts at 39081, 2008 (leap) at 39446, 2100 (not leap) at 73049.
    struct { BFTime time; const char* want; } cases[] = {
        {{39450, 50589, -18000}, "05-JAN-2008, 14:03:09 (UTC-5)"},
        {{0, 0, 0}, "01-JAN-1900, 00:00:00 (UTC+0)"},
        {{36523, 86399, 0}, "31-DEC-1999, 23:59:59 (UTC+0)"},
        {{36524, 0, 3600}, "01-JAN-2000, 00:00:00 (UTC+1)"},
        {{39446 + 59, 0, 0}, "29-FEB-2008, 00:00:00 (UTC+0)"},
        {{39446 + 60, 0, 0}, "01-MAR-2008, 00:00:00 (UTC+0)"},
        {{39446 + 365, 0, 0}, "31-DEC-2008, 00:00:00 (UTC+0)"},
        {{39081 + 58, 0, 0}, "28-FEB-2007, 00:00:00 (UTC+0)"},
        {{39081 + 59, 0, 0}, "01-MAR-2007, 00:00:00 (UTC+0)"},
        {{73049 + 59, 0, 0}, "01-MAR-2100, 00:00:00 (UTC+0)"},
        {{73049 - 1, 3661, 0}, "31-DEC-2099, 01:01:01 (UTC+0)"},
        {{39450, 0, 19800}, "05-JAN-2008, 00:00:00 (UTC+5)"},  // whole hours, toward zero
        {{39450, 0, -1800}, "05-JAN-2008, 00:00:00 (UTC+0)"},
        {{39450, 0, -43200}, "05-JAN-2008, 00:00:00 (UTC-12)"},
    };
    for (const auto& c : cases) {
        char text[256];
        BFGetDateTimeStr(text, c.time);
        EXPECT_STREQ(text, c.want) << c.time.mDays << " " << c.time.mSecs;
    }
}

// Every day from 1970 to the end of 2999 against the C library's own calendar: the day
// count of each year, the leap years of the 400-year cycle and the month rule.
TEST(BFTime, DateTextAgreesWithTheLibraryCalendar) {
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const long kDay1970 = 25567;  // 70 years of 365 days plus the 17 leap days 1904..1968
    int mismatches = 0;
    for (long days = kDay1970; mismatches < 5; days++) {
        __time64_t t = (__time64_t)(days - kDay1970) * 86400;
        struct tm* utc = _gmtime64(&t);
        ASSERT_NE(utc, nullptr) << days;
        if (utc->tm_year + 1900 >= 3000)
            break;
        if (utc->tm_yday == 0) {
            EXPECT_EQ(BFDayCountOfYear(utc->tm_year + 1900), days);
        }
        char want[64], got[256];
        snprintf(want, sizeof want, "%02d-%s-%d, 00:00:00 (UTC+0)", utc->tm_mday,
                 kMonths[utc->tm_mon], utc->tm_year + 1900);
        BFGetDateTimeStr(got, BFTime{days, 0, 0});
        if (strcmp(got, want) != 0) {
            ADD_FAILURE() << "day " << days << ": " << got << " instead of " << want;
            mismatches++;
        }
    }
}

TEST(BFTime, DiffIgnoresZoneOffsets) {
    struct { BFTime a, b; long want; } cases[] = {
        {{1, 10, 0}, {0, 20, 0}, 86390},
        {{0, 20, 0}, {1, 10, 0}, -86390},
        {{5, 100, 3600}, {5, 40, -3600}, 60},
        {{5, 100, 0}, {5, 100, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFTimeDiff(c.a, c.b), c.want);
}

time_t sFakeNow;
unsigned long sFakeTick;
time_t FakeCalendar() { return sFakeNow; }
unsigned long FakeTick() { return sFakeTick; }

// Installs the fake clocks for one test and gives the system clock back afterwards.
class BFTimeClock : public ::testing::Test {
protected:
    void SetUp() override {
        BFClockSource fake = {FakeTick, FakeCalendar};
        BFSetClockSource(&fake);
    }
    void TearDown() override { BFSetClockSource(nullptr); }
};

// 5 January 2008, 12:00:00 UTC: day 39450 since 1900, 13883 days after 1970.
const time_t kJan5Noon2008 = 13883LL * 86400 + 43200;

TEST_F(BFTimeClock, LocalTimeAndCachedZoneOffset) {
    const char* inherited = getenv("TZ");
    const std::string savedTZ = std::string("TZ=") + (inherited ? inherited : "");

    // Half-hour zone without daylight saving.
    _putenv("TZ=IST-5:30");
    _tzset();
    sZuluOffset = kZuluNotComputed;

    sFakeNow = kJan5Noon2008;
    BFTime t;
    BFGetTime(&t);
    EXPECT_EQ(t.mDays, 39450);
    EXPECT_EQ(t.mSecs, 17 * 3600 + 30 * 60);
    EXPECT_EQ(t.mZuluOffset, 19800);

    // The offset is taken once per process, so a later change of zone (as of daylight
    // saving) does not reach it.
    _putenv("TZ=EST5");
    _tzset();
    sFakeNow = kJan5Noon2008 + 180 * 86400;
    BFGetTime(&t);
    // The new zone is in force (3 July, 12:00 UTC is 07:00 at UTC-5) ...
    EXPECT_EQ(t.mDays, 39450 + 180);
    EXPECT_EQ(t.mSecs, 7 * 3600);
    // ... yet the offset is the one taken first.
    EXPECT_EQ(t.mZuluOffset, 19800);

    _putenv(savedTZ.c_str());
    _tzset();
    sZuluOffset = kZuluNotComputed;
}

TEST_F(BFTimeClock, ReadingsFollowTheClockSource) {
    sFakeNow = kJan5Noon2008;
    BFTime before, after, nextDay;
    BFGetTime(&before);
    sFakeNow += 20;
    BFGetTime(&after);
    sFakeNow += 86400;
    BFGetTime(&nextDay);
    EXPECT_EQ(BFTimeDiff(after, before), 20);
    EXPECT_EQ(BFTimeDiff(nextDay, after), 86400);
    EXPECT_EQ(nextDay.mDays, after.mDays + 1);

    sFakeTick = 0xFFFFFFF0UL;
    EXPECT_EQ(BFGetTimeMS(), 0xFFFFFFF0UL);
    sFakeTick += 0x20;  // wraps like the system tick
    EXPECT_EQ(BFGetTimeMS(), 0x10UL);
}

TEST_F(BFTimeClock, CurrentDateTimeTextUsesTheClockSource) {
    sFakeNow = kJan5Noon2008;
    BFTime t;
    BFGetTime(&t);
    char want[256], got[256];
    BFGetDateTimeStr(want, t);
    BFGetCurDateTimeStr(got);
    EXPECT_STREQ(got, want);
    EXPECT_EQ(std::string(got).substr(0, 12), "05-JAN-2008,");
}

// The tick is measured against the performance counter taken around it, so a slow or
// loaded machine stretches both alike.
TEST(BFTime, SystemClocksAdvance) {
    LARGE_INTEGER freq, outerStart, outerEnd;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&outerStart);
    unsigned long start = BFGetTimeMS();
    Sleep(30);
    unsigned long elapsed = BFGetTimeMS() - start;
    QueryPerformanceCounter(&outerEnd);
    const unsigned long outerMS =
        (unsigned long) ((outerEnd.QuadPart - outerStart.QuadPart) * 1000 / freq.QuadPart);
    EXPECT_GE(elapsed, 20UL);
    // Milliseconds, not a finer unit: no more than the enclosing interval plus one
    // step of the system tick (at most 16 ms).
    EXPECT_LE(elapsed, outerMS + 16) << "enclosing interval " << outerMS << " ms";

    BFTime now;
    BFGetTime(&now);
    EXPECT_GT(now.mDays, 45000);  // after 2023
    EXPECT_GE(now.mSecs, 0);
    EXPECT_LT(now.mSecs, 86400);
    EXPECT_EQ(now.mZuluOffset % 60, 0);
}

}  // namespace
