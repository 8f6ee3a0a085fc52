// The set-up every plug-in test shares: the recording engine installed as "Polar Lights",
// the fake player with its windows, the plug-in DLL loaded and registered, and the
// plug-in's clocks under the test's control.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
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

    void SetUp() override
    {
        EngineInstall::RemoveAny();
        if (WantEngine()) {
            ASSERT_TRUE(mInstall.Install(RECORDING_ENGINE_DLL));
            ASSERT_TRUE(mEngine.Bind(mInstall.InstalledDllA().c_str()));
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

    // A call-back the engine makes during every call of one of its entry points.
    void ScriptCallback(long inDuring, long inCode, long inArgKind, long inArg1 = 0, bool inRepeat = true)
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

// A plug-in test run once for each message set: the player speaks the set of the parameter.
class BothSetsTest : public PluginTest, public ::testing::WithParamInterface<ITMessageSet> {
protected:
    ITMessageSet PlayerSet() const override { return GetParam(); }
    bool Newer() const { return GetParam() == kITMessageSet107; }
};

inline std::string SetName(const ::testing::TestParamInfo<ITMessageSet>& inInfo)
{
    return inInfo.param == kITMessageSet107 ? "newer" : "older";
}

#define POLAR_BOTH_SETS(suite) \
    INSTANTIATE_TEST_SUITE_P(BothSets, suite, ::testing::Values(kITMessageSet105, kITMessageSet107), SetName)
