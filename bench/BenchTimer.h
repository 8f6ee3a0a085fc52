// Repeated timing for the benchmark: each measurement runs several times and reports
// the fastest and the median, because the machines it runs on are shared and noisy.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

struct BenchFigure {
    double min;      // per iteration, in nanoseconds
    double median;
};

inline double BenchNowNS()
{
    static LARGE_INTEGER sFreq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e9 / (double)sFreq.QuadPart;
}

// Runs inBody(inIterations) inRepeats times; the body does the iterations itself so
// its loop costs what the real caller's would.
template <typename Body>
BenchFigure BenchMeasure(int inRepeats, long inIterations, Body inBody)
{
    std::vector<double> perIteration;
    inBody(inIterations < 16 ? inIterations : 16);   // warm-up: caches, lazy first calls
    for (int r = 0; r < inRepeats; ++r) {
        double start = BenchNowNS();
        inBody(inIterations);
        perIteration.push_back((BenchNowNS() - start) / (double)inIterations);
    }
    std::sort(perIteration.begin(), perIteration.end());
    return BenchFigure{perIteration.front(), perIteration[perIteration.size() / 2]};
}

// Keeps the optimiser from dropping a result.
inline void BenchKeep(const void* inPtr)
{
    asm volatile("" : : "g"(inPtr) : "memory");
}
