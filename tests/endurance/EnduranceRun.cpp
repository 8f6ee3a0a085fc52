/*
 * Measures what repeated cycles leave behind by comparing two footprints of the process. The
 * warm-up comes first, so that one-time costs fall into the baseline and not into the growth. The
 * last footprint is then set against that baseline, and only growth can fail, never shrinkage. A
 * cycle that returns false ends the run at once, before any growth is judged.
 */
#include "EnduranceRun.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ProcessFootprint.h"

// Text that atoi reads as zero or less, such as "abc" or "-3", gives the default as well.
int EnduranceCycles(int inDefault)
{
    const char* text = std::getenv("POLAR_ENDURANCE_CYCLES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : inDefault;
}

namespace {

void Print(const char* inWhat, int inCycle, const ProcessFootprint& inFootprint, DWORD inStartMS)
{
    std::printf("[endurance] %s after %6d cycles (%5.1f s): %s\n", inWhat, inCycle,
                (GetTickCount() - inStartMS) / 1000.0, inFootprint.Text().c_str());
    std::fflush(stdout);
}

}  // namespace

void RunEndurance(const char* inWhat, int inWarmUp, int inCycles, const EnduranceSlack& inSlack,
                  const std::function<bool(int)>& inCycle)
{
    DWORD start = GetTickCount();
    for (int i = 0; i < inWarmUp; i++)
        ASSERT_TRUE(inCycle(i)) << "warm-up cycle " << i;
    const ProcessFootprint before = ProcessFootprint::Take();
    Print(inWhat, 0, before, start);

    // 1000 cycles give a step of 100. Below ten the step is 1, since a step of 0 would divide by
    // zero in the loop.
    const int step = inCycles >= 10 ? inCycles / 10 : 1;
    ProcessFootprint after = before;
    for (int i = 1; i <= inCycles; i++) {
        // Numbering continues from the warm-up: after 5 warm-up cycles, i = 1 passes 5.
        ASSERT_TRUE(inCycle(inWarmUp + i - 1)) << "cycle " << i << " after the warm-up";
        if (i % step == 0 || i == inCycles) {
            after = ProcessFootprint::Take();
            Print(inWhat, i, after, start);
        }
    }

    // Converted to signed before subtracting, or a figure that shrank would wrap to a huge growth.
    const long tls = (long)after.nextTlsIndex - (long)before.nextTlsIndex;
    const long handles = after.openHandles - before.openHandles;
    const long blocks = after.heapBlocks - before.heapBlocks;
    const long long heap = (long long)after.heapBytes - (long long)before.heapBytes;
    const long long priv = (long long)after.privateBytes - (long long)before.privateBytes;
    std::printf("[endurance] %s growth over %d cycles: tls %+ld handles %+ld heap %+ld blocks / %+lld bytes "
                "private %+lld KB\n", inWhat, inCycles, tls, handles, blocks, heap, priv / 1024);
    EXPECT_LE(tls, inSlack.tlsIndices) << "TLS indices taken and never given back";
    EXPECT_LE(handles, inSlack.handles) << "handles left open";
    EXPECT_LE(blocks, inSlack.heapBlocks) << "heap blocks never freed";
    EXPECT_LE(heap, (long long)inSlack.heapBytes) << "heap bytes never freed";
    EXPECT_LE(priv, (long long)inSlack.privateBytes) << "committed private memory never released";
}
