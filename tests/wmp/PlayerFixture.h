// The test player: the recording engine installed as "Polar Lights", the plug-in
// registered, a player frame with two visualization windows, and effects objects created
// through COM from the registration, as Media Player creates them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineInstall.h"
#include "FakeCore.h"
#include "RecordingEngine.h"
#include "WMPTestSupport.h"
#include "NativeText.h"

// A TimedLevel block with every waveform and spectrum byte of a channel alike.
inline TimedLevel Levels(unsigned char inWaveL, unsigned char inWaveR, unsigned char inFreqL,
                         unsigned char inFreqR)
{
    TimedLevel block;
    std::memset(&block, 0, sizeof(block));
    std::memset(block.waveform[0], inWaveL, 1024);
    std::memset(block.waveform[1], inWaveR, 1024);
    std::memset(block.frequency[0], inFreqL, 1024);
    std::memset(block.frequency[1], inFreqR, 1024);
    block.state = 1;
    return block;
}

class PlayerTest : public ::testing::Test {
protected:
    // Tests that need no engine installed override this.
    virtual bool WantEngine() const { return true; }
    // Whether the recording engine installed is the other architecture's, which a 64-bit
    // plug-in runs in the bridge program; its log is then read through this build's.
    virtual bool Bridged() const { return false; }

    void SetUp() override;
    void TearDown() override;

    // A new effects object from the registered class.
    IWMPEffects2* NewEffects();
    // DllCanUnloadNow of the loaded plug-in.
    HRESULT CanUnloadNow();

    // Every engine call of one entry (for commands and call-backs: of one code).
    std::vector<REC_Call> Calls(long inEntry, long inCode = 0) const;
    size_t Count(long inEntry, long inCode = 0) const { return Calls(inEntry, inCode).size(); }
    // Pumps until the engine has logged more than inBefore calls of the entry.
    bool WaitForMore(long inEntry, size_t inBefore, long inCode = 0, DWORD inMillis = 3000);

    // An engine call-back made during every call of one entry point.
    void ScriptCallback(long inDuring, long inCode, long inArgKind);
    // "GetS" during every frame: 1024 waveform samples at scale 1, spectrum one bin each.
    void ScriptSoundData();

    // RenderWindowed with the block every 20 ms for inMillis.
    void Feed(IWMPEffects2* inEffects, const TimedLevel& inBlock, DWORD inMillis);

    ScopedApartment mCOM;
    EngineInstall mInstall;
    RecordingEngine mEngine;
    HMODULE mDll = nullptr;
    HWND mFrame = nullptr;
    HWND mVis = nullptr;
    HWND mVis2 = nullptr;
    std::vector<IWMPEffects2*> mLeft;   // released at tear-down when a test stops early
};

// A player test run with the engine in the plug-in's process and, for a 64-bit plug-in,
// with the 32-bit engine through the bridge as well.
class EngineRunsTest : public PlayerTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Bridged() const override { return GetParam(); }
};

inline std::vector<bool> EngineRuns()
{
    if (sizeof(void*) == 8)
        return {false, true};
    return {false};
}

inline std::string EngineRunName(const ::testing::TestParamInfo<bool>& inInfo)
{
    return inInfo.param ? "bridged" : "inProcess";
}

#define POLAR_ENGINE_RUNS(suite) \
    INSTANTIATE_TEST_SUITE_P(Engine, suite, ::testing::ValuesIn(EngineRuns()), EngineRunName)
