// A stand-in run with a WAV file of one's own and the recording engine: the file is
// played until it ends, its title comes from its name, and the report shows what the
// engine got (frames, sound that is not silence, the track record); and a bridged run.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ChildProcess.h"
#include "DoubleLibrary.h"
#include "TempFolder.h"
#include "WavFiles.h"
#include "NativeText.h"

namespace {

// The number after inLabel in inText; -1 when the label is missing.
double NumberAfter(const std::string& inText, const std::string& inLabel)
{
    size_t at = inText.find(inLabel);
    if (at == std::string::npos)
        return -1;
    return std::atof(inText.c_str() + at + inLabel.size());
}

TEST(StandInRun, AnEightBitMonoFilePlaysUntilItEnds)
{
    // One second of a 440 Hz sine at half scale, 8-bit mono at 11025 Hz.
    const double kPi = 3.14159265358979323846;
    std::string bytes;
    for (int i = 0; i < 11025; i++)
        bytes += (char)(unsigned char)std::lround(128 + 64 * std::sin(2 * kPi * 440.0 * i / 11025));
    WavSpec spec;
    spec.bits = 8;
    spec.rate = 11025;
    TempFolder dir;
    std::string wav = dir.WriteFile("tone.wav", MakeWav(spec, bytes));

    struct StandIn {
        const char* name;
        const char* exe;
        const wchar_t* options;
        const char* wantSaid;   // what its report says of the player it plays
    } standIns[] = {
        {"iTunes, today's set", ITUNES_STANDIN_EXE, L"", "\"regv\" (the newer set)"},
        {"iTunes, 10.5", ITUNES_STANDIN_EXE, L" --itunes-set 10.5", "\"rvis\" (10.5)"},
        {"Media Player", WMP_STANDIN_EXE, L"", "CoCreateInstance"},
    };
    for (const StandIn& s : standIns) {
        SCOPED_TRACE(s.name);
        if (std::string(s.name) == "Media Player" &&
            GetFileAttributesW(doubles::NativePath(POLAR_WMP_DLL).c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;   // the plug-in is not built in this tree
        ChildResult got =
            RunChild(s.exe, L"--engine recording --seconds 5 --wav \"" + Widen(wav) + L"\"" + s.options, 90000);
        ASSERT_TRUE(got.started);
        ASSERT_FALSE(got.timedOut) << got.output;
        EXPECT_EQ(0u, got.exitCode) << got.output;
        const std::string& out = got.output;
        EXPECT_NE(std::string::npos, out.find(s.wantSaid)) << out;
        EXPECT_NE(std::string::npos, out.find("1.0 s of")) << out;
        EXPECT_NE(std::string::npos, out.find("(11025 Hz, 8-bit, mono)")) << out;
        EXPECT_NE(std::string::npos, out.find("recording engine, installed as \"Polar Lights\"")) << out;
        EXPECT_NE(std::string::npos, out.find("title : tone\r\n")) << out;
        EXPECT_GT(NumberAfter(out, "frames drawn: "), 10) << out;
        EXPECT_GT(NumberAfter(out, "RMS "), 0.1) << out;
        EXPECT_NE(std::string::npos, out.find("stand-in run complete")) << out;
    }
}

// A 64-bit player with the 32-bit reference engine through the bridge: what the engine got in
// the bridge's process reaches the stand-in's report, and a picture of the player's window,
// where the engine drew from that other process, is not passed off as its drawing.
TEST(StandInRun, ABridgedEngineIsReportedFromTheBridgesProcess)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "a 32-bit player runs the 32-bit engine itself";
    if (GetFileAttributesW(doubles::NativePath(X86_REFERENCE_ENGINE_DLL).c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the 32-bit reference engine is not built";
    TempFolder dir;
    std::wstring png = Widen(dir.PathOf("window.png"));
    struct StandIn {
        const char* name;
        const char* exe;
        std::wstring options;
        bool engineDrawing;   // its picture shows what the engine drew
    } standIns[] = {
        {"iTunes", ITUNES_STANDIN_EXE, L" --snapshot \"" + png + L"\"", false},
        {"Media Player, windowless", WMP_STANDIN_EXE, L" --windowless --snapshot \"" + png + L"\"", true},
    };
    for (const StandIn& s : standIns) {
        SCOPED_TRACE(s.name);
        ChildResult got = RunChild(s.exe, L"--engine bridged --seconds 3" + s.options, 90000);
        ASSERT_TRUE(got.started);
        ASSERT_FALSE(got.timedOut) << got.output;
        EXPECT_EQ(0u, got.exitCode) << got.output;
        const std::string& out = got.output;
        EXPECT_NE(std::string::npos, out.find("bridge      : the engine ran in PolarLightsBridge32.exe, a 32-bit process"))
            << out;
        EXPECT_NE(std::string::npos, out.find("engine          : \"Polar Lights Reference\"")) << out;
        EXPECT_GT(NumberAfter(out, "frames drawn: "), 30) << out;
        EXPECT_GT(NumberAfter(out, "RMS "), 0.03) << out;
        EXPECT_NE(std::string::npos, out.find("title : Generated chord in A\r\n")) << out;
        EXPECT_NE(std::string::npos, out.find(", lent 1 (")) << out;
        const std::string label = "picture         : ";
        size_t picture = out.find(label);
        ASSERT_NE(std::string::npos, picture) << out;
        picture += label.size();
        std::string line = out.substr(picture, out.find("\r\n", picture) - picture);
        if (s.engineDrawing)
            EXPECT_EQ(Narrow(png), line);
        else
            EXPECT_EQ(Narrow(png) + " (not the engine's drawing", line.substr(0, png.size() + 26));
    }
}

}  // namespace
