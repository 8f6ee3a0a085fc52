// What the bridge tests share: where the bridge program and the engines were built, a
// host that answers the engine's call-backs the way the players' hosts do and records
// them, and a fixture that shares the recording engine's log with the bridge process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BFBridgeSession.h"
#include "BFError.h"
#include "BFFileSpec.h"
#include "RecordingEngine.h"

namespace bridge_test {

// A file the build made, as a file location (Unix paths through drive Z:).
BFFileSpec BuiltFile(const char* inBuildPath);

// The call-backs a host answers, as the players' hosts answer them.
struct TestHost {
    std::vector<long> codes;          // every request, in order
    long playState = kBFPlayState_Playing;
    long fullscreenArg = -1;          // "FSHt"'s argument
    BFFullscreenRes prefs = {};       // "FSPr"'s record
    std::string coverArt = "cover art bytes";
    int lent = 0;                     // "GArt" answered minus "RArt" taken back
    void* lastReturned = nullptr;     // hostRef of the last record given back
    // When set, "FSHt" hands the engine this window from inside its call-back, as a host
    // that changes its output there does.
    BFVisualAPI* api = nullptr;
    BFInstanceRef instance = nullptr;
    HWND portOnFullscreen = nullptr;

    static long BF_CDECL Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2);
};

class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts a session on an engine built by the build.
    long Start(const char* inEngineBuildPath);
    // Makes an instance for mHost; null when the engine made none.
    BFInstanceRef Create(const char* inHostText = "TARG=\"Test\" Name=\"Bridge test\"");

    static RecordingEngine sRecorder;   // shares its log with the engine the bridge loads
    BFBridgeSession mSession;
    TestHost mHost;
};

}  // namespace bridge_test
