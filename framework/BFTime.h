// Calendar time and the millisecond tick. BFTime is what the hosts keep for idle
// timing and what the log banner prints; BFGetTimeMS paces frames and display checks.
// All of it runs on the player's thread (the zone cache is unsynchronised).
#pragma once

#include <ctime>

// Local calendar time. Plain record: copied freely, compared with BFTimeDiff.
struct BFTime {
    long mDays;        // local date: days since 1 January 1900 (day 0), Gregorian
    long mSecs;        // local time of day, 0..86399
    long mZuluOffset;  // local time minus UTC in seconds, whole minutes
};

// Where the clock readings come from. Tests install their own to step time (for
// example past the hosts' idle limit); everything else leaves the system clock.
// A null member keeps the system reading for that clock.
struct BFClockSource {
    unsigned long (*mTickMS)();  // stands for timeGetTime
    time_t (*mCalendar)();       // stands for time(): seconds since 1970 UTC
};

// Installs inSource (copied); null restores the system clock. Set up once, before use.
void BFSetClockSource(const BFClockSource* inSource);

// The system's millisecond tick; wraps after about 49.7 days, so compare by difference.
unsigned long BFGetTimeMS();

// Seconds from inB to inA, ignoring the zone offsets (wraps rather than overflows).
long BFTimeDiff(const BFTime& inA, const BFTime& inB);

// Current local time. The UTC offset is taken once per process, on the first call,
// and kept even across a daylight-saving change. A null outTime does nothing more.
void BFGetTime(BFTime* outTime);

// Needs at least this many bytes; the log writer passes 256.
const int kBFDateTimeStrMinSize = 64;

// "05-JAN-2008, 14:03:09 (UTC-5)": fixed, locale-independent, zero-terminated.
void BFGetDateTimeStr(char* outStr, const BFTime& inTime);
void BFGetCurDateTimeStr(char* outStr);

// Days from 1 January 1900 to 1 January of inYear (0 for years up to 1900).
long long BFDayCountOfYear(long inYear);

// A zone difference in seconds rounded to whole minutes, halves away from zero.
long BFRoundToMinute(long inSecs);
