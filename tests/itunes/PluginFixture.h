// The set-up every plug-in test shares: the recording engine installed as "Polar Lights",
// the fake player with its windows, the plug-in DLL loaded and registered, and the
// plug-in's clocks under the test's control.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "EngineInstall.h"
#include "FakeClock.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "RecordingEngine.h"

// The host description the engine is to get from the plug-in, in both sets.
const char kHostDesc[] =
    "TARG=\"ITUNES\" Name=\"iTunes\"            Real=1 FS=2 Kybd=1 Mous=0 HAud=1                          ";

class PluginTest : public ::testing::Test {
protected:
    // Tests that need no engine installed override this.
    virtual bool WantEngine() const { return true; }
    // The set the player speaks: a 10.5 player unless a test says otherwise (a 10.9
    // player for the newer set).
    virtual ITMessageSet PlayerSet() const { return kITMessageSet105; }
    // Whether the recording engine installed is the other architecture's, which a 64-bit
    // plug-in runs in the bridge program; its log is then read through this build's.
    virtual bool Bridged() const { return false; }

    void SetUp() override
    {
        EngineInstall::RemoveAny();
        if (WantEngine()) {
            RecordingEngine::ShareLog(Bridged());
            ASSERT_TRUE(mInstall.Install(Bridged() ? OTHER_ARCH_RECORDING_ENGINE_DLL : RECORDING_ENGINE_DLL));
            ASSERT_TRUE(mEngine.Bind(Bridged() ? RECORDING_ENGINE_DLL : mInstall.InstalledDllA().c_str()));
            mEngine.Reset();
        }
        ASSERT_TRUE(mWindows.Create());
        ASSERT_TRUE(mPlayer.Load(POLAR_ITUNES_DLL));
        ASSERT_TRUE(FakeClock::Install(mPlayer.Module()));
        if (PlayerSet() == kITMessageSet107) {
            mPlayer.mPlayerVersion[0] = 10;
            mPlayer.mPlayerVersion[1] = 9;
        }
        ASSERT_EQ(0, mPlayer.Main(kPluginInitMessage));
        ASSERT_EQ(PlayerSet(), mPlayer.Set());
        if (PlayerSet() == kITMessageSet107)
            ASSERT_NE(nullptr, mPlayer.ViewHandler());
        else
            ASSERT_NE(nullptr, mPlayer.Handler());
    }

    void TearDown() override
    {
        if (mPlayer.mRefCon)
            mPlayer.Cleanup();
        FakeClock::Uninstall();
        mPlayer.Unload();
        mWindows.Destroy();
        mEngine.Unbind();
        RecordingEngine::ShareLog(false);
        mInstall.Remove();
    }

    // "init" then "show" with the port window ("Vact" with it as the view in the newer
    // set); the engine has an instance afterwards.
    void StartShowing(Rect inRect = Rect{0, 0, 480, 640})
    {
        ASSERT_EQ(0, mPlayer.VisualInit());
        ASSERT_EQ(0, mPlayer.Show(mWindows.Port(), inRect, false));
        ASSERT_EQ(1, mEngine.LiveInstances());
    }

    // Every call of one engine entry point (for commands: of one message).
    std::vector<REC_Call> EngineCalls(long inEntry, long inMessage = 0) const
    {
        std::vector<REC_Call> out;
        for (const REC_Call& call : mEngine.Calls(inEntry))
            if (inMessage == 0 || call.message == inMessage)
                out.push_back(call);
        return out;
    }

    std::vector<REC_Call> TrackCalls() const { return EngineCalls(kREC_Command, kBFMsg_Track); }

    // The engine's call-backs with one request code so far; a test notes the count before
    // a step and reads the new ones with NewCallback.
    size_t CallbackCount(long inCode) const { return EngineCalls(kREC_Callback, inCode).size(); }
    // The one call-back of inCode made after inBefore of them; a failure unless exactly
    // one came, so a missing request cannot pass on a zero-filled record.
    REC_Call NewCallback(long inCode, size_t inBefore) const
    {
        std::vector<REC_Call> calls = EngineCalls(kREC_Callback, inCode);
        if (calls.size() != inBefore + 1) {
            ADD_FAILURE() << "call-backs of this code: " << calls.size() << ", expected " << inBefore + 1;
            REC_Call none;
            std::memset(&none, 0, sizeof(none));
            none.result = kREC_Unset;
            return none;
        }
        return calls.back();
    }

    // The engine makes one picture request of inCode ("GArt", "RArt") with its own record
    // during the next repaint; the call-back as it logged it.
    REC_Call AskOnce(long inCode)
    {
        size_t before = CallbackCount(inCode);
        ScriptCallback(kREC_Command, inCode, kREC_ArgImageRef, 0, false);
        EXPECT_EQ(0, mPlayer.Repaint());
        return NewCallback(inCode, before);
    }

    // A call-back the engine makes during every call of one of its entry points.
    void ScriptCallback(long inDuring, long inCode, long inArgKind, intptr_t inArg1 = 0, bool inRepeat = true)
    {
        REC_Script script;
        std::memset(&script, 0, sizeof(script));
        script.duringEntry = inDuring;
        script.code = inCode;
        script.argKind = inArgKind;
        script.arg1 = inArg1;
        script.repeat = inRepeat ? 1 : 0;
        mEngine.AddScript(&script);
    }

    EngineInstall mInstall;
    RecordingEngine mEngine;
    FakePlayerWindows mWindows;
    FakeITunes mPlayer;
};

// Whether an address lies in the plug-in's own image (its handler, its window procedure).
inline bool InModule(HMODULE inModule, const void* inAddress)
{
    MEMORY_BASIC_INFORMATION mbi;
    if (!inAddress || VirtualQuery(inAddress, &mbi, sizeof(mbi)) == 0)
        return false;
    return mbi.AllocationBase == reinterpret_cast<void*>(inModule);
}

// A UTF-16 text field of the engine's track record as a string.
inline std::wstring TrackText(const wchar_t* inField)
{
    return std::wstring(inField);
}

// How a parameterised plug-in test runs: the set the player speaks, and where the engine
// runs (bridged: the 32-bit engine in the bridge program, which only a 64-bit plug-in has).
struct PluginRun {
    ITMessageSet set;
    bool bridged;
};

inline void PrintTo(const PluginRun& inRun, std::ostream* outStream)
{
    *outStream << (inRun.set == kITMessageSet107 ? "newer set" : "10.5 set") << (inRun.bridged ? ", bridged" : "");
}

// Each set with the engine in the plug-in's process and, when inBridgedToo and the plug-in
// is 64-bit, each again through the bridge.
inline std::vector<PluginRun> PluginRuns(std::initializer_list<ITMessageSet> inSets, bool inBridgedToo)
{
    std::vector<PluginRun> runs;
    for (ITMessageSet set : inSets)
        runs.push_back(PluginRun{set, false});
    if (inBridgedToo && sizeof(void*) == 8)
        for (ITMessageSet set : inSets)
            runs.push_back(PluginRun{set, true});
    return runs;
}

inline std::string RunName(const ::testing::TestParamInfo<PluginRun>& inInfo)
{
    std::string name = inInfo.param.set == kITMessageSet107 ? "newer" : "older";
    return inInfo.param.bridged ? name + "Bridged" : name;
}

// A plug-in test run once for each message set (and engine place) of the parameter.
class BothSetsTest : public PluginTest, public ::testing::WithParamInterface<PluginRun> {
protected:
    ITMessageSet PlayerSet() const override { return GetParam().set; }
    bool Bridged() const override { return GetParam().bridged; }
    bool Newer() const { return GetParam().set == kITMessageSet107; }
};

#define POLAR_BOTH_SETS(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(BothSets, suite,                                                             \
                             ::testing::ValuesIn(PluginRuns({kITMessageSet105, kITMessageSet107}, false)), \
                             RunName)
// The same, and for a 64-bit plug-in with the 32-bit engine through the bridge as well.
#define POLAR_BOTH_SETS_AND_BRIDGED(suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(BothSets, suite,                                                            \
                             ::testing::ValuesIn(PluginRuns({kITMessageSet105, kITMessageSet107}, true)), \
                             RunName)
