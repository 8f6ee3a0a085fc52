// The message writer's sinks and prefix, and the log file with its one banner per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BFConsole.h"
#include "BFTime.h"
#include "RecordingConsole.h"
#include "TempFolder.h"

// Whether the banner is still to come in this process.
extern long sNewLog;

namespace {

// Read as the C library reads text, the way the log is written ("a+", text mode).
std::string ReadText(const std::string& inPath) {
    std::string text;
    FILE* f = fopen(inPath.c_str(), "r");
    if (!f)
        return "<missing>";
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

TEST(BFConsole, DefaultLogLocation) {
    EXPECT_STREQ(gBFLogFileName, "Brightfold Log.txt");
    EXPECT_STREQ(gBFLogFileDir, "");
    EXPECT_EQ(gBFConsole, nullptr);
}

TEST(BFConsole, PrefixAndSinks) {
    const std::string longName(300, 'a');
    const std::string longPath = "C:\\src\\" + longName;
    struct {
        const char* file;
        long line;
        long flags;
        bool console;
        const char* msg;
        std::string wantOut;
        std::vector<std::string> wantConsole;
    } cases[] = {
        {"C:\\src\\engine\\Host", 42, 2, true, "hello", "[Host:42] hello\n", {}},
        {"C:\\src\\engine\\Host", 42, 4, true, "hello", "", {"[Host:42] ", "hello", "\n"}},
        {nullptr, 0, 6, true, "plain", "plain\n", {"plain", "\n"}},
        {nullptr, 0, 6, false, "no console", "no console\n", {}},
        {"Host.cpp", -3, 2, true, "m", "[Host.cpp:-3] m\n", {}},
        {"C:\\dir\\", 5, 2, true, "m", "[:5] m\n", {}},
        {"C:\\src\\x", 1, 0, true, "nowhere", "", {}},
        // The prefix is cut to 255 bytes: '[' and 254 bytes of the name.
        {longPath.c_str(), 7, 2, true, "m", "[" + longName.substr(0, 254) + "m\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        RecordingConsole console;
        ScopedConsole installed(c.console ? &console : nullptr);
        testing::internal::CaptureStdout();
        bf_puts_proc(c.file, c.line, c.flags, c.msg);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.wantOut);
        EXPECT_EQ(console.Texts(), c.wantConsole);
        for (const auto& call : console.mCalls) {
            EXPECT_EQ(call.len, -1);
            EXPECT_EQ(call.flags, 0);
        }
    }
}

TEST(BFConsole, ConsolePutsNeedsAnInstalledConsole) {
    BFConsole_puts("dropped");  // none installed: nothing to reach, nothing to crash
    RecordingConsole console;
    ScopedConsole installed(&console);
    BFConsole_puts("kept");
    EXPECT_EQ(console.Texts(), std::vector<std::string>{"kept"});
    EXPECT_EQ(console.mContentSeed, 1);
}

time_t FixedCalendar() { return 13883LL * 86400 + 43200; }  // 5 January 2008, noon UTC

// The banner is once per process: the test starts the process's log state afresh.
TEST(BFConsole, LogGetsOneBannerPerProcess) {
    sNewLog = 1;
    BFClockSource clock = {nullptr, FixedCalendar};
    BFSetClockSource(&clock);
    char when[256];
    BFGetCurDateTimeStr(when);
    // Noon UTC is still 5 January in every zone from UTC-12 to UTC+11.
    EXPECT_EQ(std::string(when).substr(0, 13), "05-JAN-2008, ");
    const std::string banner = std::string("===== ") + when + " =====\n";

    TempFolder folder;
    const std::string logPath = folder.PathOf(gBFLogFileName);

    // A log that cannot be opened is skipped, and the banner waits for one that can.
    std::string missingDir = folder.PathOf("missing\\");
    strcpy(gBFLogFileDir, missingDir.c_str());
    bf_puts_proc(nullptr, 0, 1, "lost");
    EXPECT_FALSE(folder.Exists(gBFLogFileName));

    strcpy(gBFLogFileDir, folder.PathOf("").c_str());  // with its trailing separator
    RecordingConsole console;
    ScopedConsole installed(&console);
    bf_puts_proc(nullptr, 0, 1, "first");
    EXPECT_EQ(ReadText(logPath), banner + "first\n");

    bf_puts_proc("C:\\src\\Host", 7, 1 | 4, "second");
    EXPECT_EQ(ReadText(logPath), banner + "first\n[Host:7] second\n");
    EXPECT_EQ(console.Texts(), (std::vector<std::string>{"[Host:7] ", "second", "\n"}));

    gBFLogFileDir[0] = 0;
    BFSetClockSource(nullptr);
}

}  // namespace
