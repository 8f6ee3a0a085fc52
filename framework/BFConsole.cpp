/*
 * Formats one message and passes it to the sinks picked by the flag bits. The log is opened before
 * the other output, so the first message of a process gets its dated banner ahead of it, and one
 * prefix is then built for all the sinks. A log that fails to open leaves a null handle, which
 * skips just the log write.
 */
#include "BFConsole.h"

#include <cstdio>
#include <cstring>

#include "BFTime.h"

BFConsole* gBFConsole = nullptr;
BFCStr gBFLogFileName = "Brightfold Log.txt";
BFCStr gBFLogFileDir = "";

// Cleared by the first successful open of the log in this process. Not static: tests
// start over with a fresh log.
long sNewLog = 1;

void BFConsole_puts(const char* inStr) {
    if (gBFConsole && inStr)
        gBFConsole->Output(inStr, -1, 0);
}

void bf_puts_proc(const char* inFile, long inLine, long inFlags, const char* inMsg) {
    if (!inMsg)
        inMsg = "";

    FILE* log = nullptr;
    if (inFlags & kBFPutsLogFile) {
        BFCStr path;
        snprintf(path, sizeof(path), "%s%s", gBFLogFileDir, gBFLogFileName);
        log = fopen(path, "a+");
        if (log && sNewLog) {
            sNewLog = 0;
            char when[256];
            BFGetCurDateTimeStr(when);
            fprintf(log, "===== %s =====\n", when);
        }
    }

    BFCStr prefix = "";
    if (inFile) {
        const char* name = strrchr(inFile, '\\');
        name = name ? name + 1 : inFile;
        snprintf(prefix, sizeof(prefix), "[%s:%ld] ", name, inLine);
    }

    if (inFlags & kBFPutsStdOut) {
        fprintf(stdout, "%s%s\n", prefix, inMsg);
        fflush(stdout);
    }

    if (inFlags & kBFPutsConsole) {
        // The console gets the line in pieces, prefix, message, line break, so a sink must not
        // treat one Output call as a whole line.
        if (prefix[0])
            BFConsole_puts(prefix);
        BFConsole_puts(inMsg);
        BFConsole_puts("\n");
    }

    if (log) {
        fprintf(log, "%s%s\n", prefix, inMsg);
        fclose(log);
    }
}
