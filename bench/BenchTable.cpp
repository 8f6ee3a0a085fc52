/*
 * Formats benchmark figures as short strings and prints the collected rows as a Markdown table.
 * Callers build the row texts with the formatting functions before adding them.
 */
#include "BenchTable.h"

#include <cstdio>

std::string BenchNumber(double inValue, int inDigits)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*f", inDigits, inValue);
    return buf;
}

std::string BenchTime(double inNS)
{
    char buf[64];
    // 999 gives "999.0 ns", 1500 gives "1.50 µs" and 2,500,000 gives "2.50 ms". A negative
    // difference stays in nanoseconds whatever its size.
    if (inNS < 1e3)
        std::snprintf(buf, sizeof(buf), "%.1f ns", inNS);
    else if (inNS < 1e6)
        std::snprintf(buf, sizeof(buf), "%.2f µs", inNS / 1e3);
    else
        std::snprintf(buf, sizeof(buf), "%.2f ms", inNS / 1e6);
    return buf;
}

std::string BenchTimes(double inMinNS, double inMedianNS)
{
    return BenchTime(inMinNS) + " / " + BenchTime(inMedianNS);
}

void BenchTable::Print(bool inHeader) const
{
    // The sixth column, the verdict, has an empty heading.
    if (inHeader) {
        std::printf("\n| figure | measured (min / median) | baseline (same run) | ratio (min / median) | target | |\n");
        std::printf("|---|---|---|---|---|---|\n");
    }
    for (const BenchRow& r : mRows)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(),
                    r.baseline.c_str(), r.ratio.c_str(), r.target.c_str(), r.verdict.c_str());
}
