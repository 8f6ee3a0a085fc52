// PolarBench.exe: the figures behind "./polar bench". Every figure is measured several
// times and given as fastest / median, beside a baseline measured in the same run.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "Benches.h"

std::string BenchBudgetShare(const BenchFigure& inFigure)
{
    return BenchNumber(inFigure.min / kFrameBudgetNS * 100, 4) + " % / " +
           BenchNumber(inFigure.median / kFrameBudgetNS * 100, 4) + " %";
}

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "--window-host") == 0)
        return BenchWindowHost();
    // Sections by name; none given runs them all.
    struct Section {
        const char* name;
        void (*run)(BenchTable&);
    } sections[] = {
        {"itunes", BenchITunesHost},
        {"wmp", BenchWMPHost},
        {"engine", BenchReferenceEngine},
        {"startup", BenchStartup},
        {"pacing", BenchPacing},
        {"framework", BenchFramework},
        {"platform", BenchPlatformCalls},
        {"bridge", BenchBridge},
    };
    // --rows: print the rows without the table's heading (they follow another run's table).
    bool header = true;
    int named = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            header = false;
        else
            ++named;
    }
    timeBeginPeriod(1);
    BenchTable table;
    for (const Section& s : sections) {
        bool wanted = named == 0;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], s.name) == 0;
        if (!wanted)
            continue;
        std::fprintf(stderr, "[bench] %s ...\n", s.name);
        s.run(table);
    }
    timeEndPeriod(1);
    table.Print(header);
    return 0;
}
