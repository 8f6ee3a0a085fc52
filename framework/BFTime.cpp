/*
 * Turns calendar and tick readings, from the system or an installed clock source, into
 * day-and-second records and printable text. BFGetTime breaks a reading down to local time and
 * caches the distance to UTC in sZuluOffset for later calls. BFDayCountOfYear ties both directions
 * together: ToDaysSecs adds to it to get a day number, and BFGetDateTimeStr searches it to get the
 * year back.
 */
#include "BFTime.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

const long kZuluNotComputed = 2147483647;

// The process's UTC offset, taken on the first reading. Not static: tests start over.
long sZuluOffset = kZuluNotComputed;

namespace {

const long kSecsPerDay = 86400;
BFClockSource sClock = {nullptr, nullptr};

const char* const sMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool IsLeapYear(long inYear) {
    return (inYear % 4 == 0 && inYear % 100 != 0) || inYear % 400 == 0;
}

time_t CalendarNow() {
    return sClock.mCalendar ? sClock.mCalendar() : time(nullptr);
}

// Days and seconds of a broken-down time, counted the way BFTime counts them.
void ToDaysSecs(const struct tm& inTm, long& outDays, long& outSecs) {
    outDays = (long)(BFDayCountOfYear(inTm.tm_year + 1900) + inTm.tm_yday);
    outSecs = (inTm.tm_hour * 60 + inTm.tm_min) * 60 + inTm.tm_sec;
}

}  // namespace

void BFSetClockSource(const BFClockSource* inSource) {
    if (inSource)
        sClock = *inSource;
    else
        sClock = BFClockSource{nullptr, nullptr};
}

unsigned long BFGetTimeMS() {
    return sClock.mTickMS ? sClock.mTickMS() : timeGetTime();
}

long BFTimeDiff(const BFTime& inA, const BFTime& inB) {
    // Unsigned, so a negative part wraps and comes right in the sum: day 1, second 10 minus day 0,
    // second 86390 gives 86400 - 86380 = 20.
    unsigned long days = (unsigned long)inA.mDays - (unsigned long)inB.mDays;
    unsigned long secs = (unsigned long)inA.mSecs - (unsigned long)inB.mSecs;
    return (long)(days * (unsigned long)kSecsPerDay + secs);
}

long long BFDayCountOfYear(long inYear) {
    if (inYear <= 1900)
        return 0;
    if (inYear <= 2000)
        return (long long)(inYear - 1901) / 4 + (long long)(inYear - 1900) * 365;

    // 2000 is the start of a 400-year cycle; count whole cycles, then the rest.
    long long after = (long long)inYear - 2000;
    long long cycles = after / 400;
    long long y = after % 400;
    // Leap years among the y years since the cycle began, its first year included: y = 101 gives
    // 26 - 1 = 25, as 2100 has no leap day.
    long long leapDays = y > 0 ? (y + 3) / 4 - (y - 1) / 100 : 0;
    return 36524 + cycles * 146097 + 365 * y + leapDays;
}

long BFRoundToMinute(long inSecs) {
    long long d = inSecs;
    // Division truncates toward zero, so the half minute is added with the sign of the value: 90
    // becomes 120, -90 becomes -120, 89 becomes 60.
    long long rounded = d >= 1 ? (d + 30) / 60 * 60 : (d - 30) / 60 * 60;
    return (long)rounded;
}

void BFGetTime(BFTime* outTime) {
    time_t now = CalendarNow();
    // localtime and gmtime share one buffer: copy before the second call.
    struct tm* local = localtime(&now);
    if (!outTime)
        return;
    if (!local) {  // a clock reading the C library cannot break down
        *outTime = BFTime{0, 0, 0};
        return;
    }
    struct tm localTm = *local;

    ToDaysSecs(localTm, outTime->mDays, outTime->mSecs);
    outTime->mZuluOffset = 0;

    // If gmtime fails the marker stays in place, this record keeps offset 0 and the next call
    // tries again.
    if (sZuluOffset == kZuluNotComputed) {
        struct tm* utc = gmtime(&now);
        if (utc) {
            long utcDays, utcSecs;
            ToDaysSecs(*utc, utcDays, utcSecs);
            long d = (outTime->mDays - utcDays) * kSecsPerDay + (outTime->mSecs - utcSecs);
            sZuluOffset = BFRoundToMinute(d);
        }
    }
    if (sZuluOffset != kZuluNotComputed)
        outTime->mZuluOffset += sZuluOffset;
}

void BFGetDateTimeStr(char* outStr, const BFTime& inTime) {
    if (!outStr)
        return;
    // Dividing by 366 can land early but not past the right year, so the loop has only to step
    // forward.
    long year = inTime.mDays / 366 + 1900;
    while (BFDayCountOfYear(year + 1) <= inTime.mDays)
        year++;
    long dayOfYear = (long)(inTime.mDays - BFDayCountOfYear(year) + 1);

    static const long kMonthDays[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    long month = 11;
    long before = 0;
    for (long i = 0; i < 11; i++) {
        long len = kMonthDays[i] + (i == 1 && IsLeapYear(year) ? 1 : 0);
        // Day 60 falls on 29 February in a leap year and on 1 March otherwise; past November the
        // preset December stands.
        if (before + len >= dayOfYear) {
            month = i;
            break;
        }
        before += len;
    }
    long day = dayOfYear - before;

    long h = inTime.mSecs / 3600;
    long m = (inTime.mSecs % 3600) / 60;
    long s = inTime.mSecs % 60;
    long z = inTime.mZuluOffset / 3600;
    snprintf(outStr, kBFDateTimeStrMinSize, "%02ld-%s-%ld, %02ld:%02ld:%02ld (UTC%+ld)", day,
             sMonths[month], year, h, m, s, z);
}

void BFGetCurDateTimeStr(char* outStr) {
    BFTime now;
    BFGetTime(&now);
    BFGetDateTimeStr(outStr, now);
}
