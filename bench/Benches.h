// The benchmark's sections; each adds its rows to the table.
#pragma once

#include "BenchTable.h"
#include "BenchTimer.h"

constexpr double kFrameBudgetNS = 1e9 / 60.0;   // one frame at 60 per second

void BenchFramework(BenchTable& ioTable);
void BenchITunesHost(BenchTable& ioTable);
void BenchWMPHost(BenchTable& ioTable);
void BenchReferenceEngine(BenchTable& ioTable);
void BenchStartup(BenchTable& ioTable);
void BenchPacing(BenchTable& ioTable);
void BenchPlatformCalls(BenchTable& ioTable);
void BenchBridge(BenchTable& ioTable);
// PolarBench.exe --window-host: a window for another process to draw into (the bridge rows).
int BenchWindowHost();

// "0.0042 % / 0.0051 %" of the frame budget.
std::string BenchBudgetShare(const BenchFigure& inFigure);
