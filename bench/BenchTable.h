// The benchmark's one table: a row per figure, printed as Markdown so it can be pasted
// into the README.
#pragma once

#include <string>
#include <vector>

struct BenchRow {
    std::string figure;
    std::string measured;   // min / median
    std::string baseline;
    std::string ratio;
    std::string target;
    std::string verdict;    // "met", "missed", or a note
};

class BenchTable {
public:
    // Rows of the 64-bit build say so, so that both builds' rows can stand in one table.
    void Add(const BenchRow& inRow)
    {
        mRows.push_back(inRow);
        if (sizeof(void*) == 8)
            mRows.back().figure += " (x64)";
    }
    // inHeader false: the rows only, to follow another run's table.
    void Print(bool inHeader = true) const;

private:
    std::vector<BenchRow> mRows;
};

// "12.3 ns", "4.56 µs", "7.89 ms" for a figure in nanoseconds.
std::string BenchTime(double inNS);
// "min / median" of two nanosecond figures.
std::string BenchTimes(double inMinNS, double inMedianNS);
// A ratio with a sensible number of digits ("0.0031 %", "1.42×" are built by the caller).
std::string BenchNumber(double inValue, int inDigits = 2);
