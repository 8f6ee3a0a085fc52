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
    void Add(const BenchRow& inRow) { mRows.push_back(inRow); }
    void Print() const;

private:
    std::vector<BenchRow> mRows;
};

// "12.3 ns", "4.56 µs", "7.89 ms" for a figure in nanoseconds.
std::string BenchTime(double inNS);
// "min / median" of two nanosecond figures.
std::string BenchTimes(double inMinNS, double inMedianNS);
// A ratio with a sensible number of digits ("0.0031 %", "1.42×" are built by the caller).
std::string BenchNumber(double inValue, int inDigits = 2);
