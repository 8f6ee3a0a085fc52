// The Media Player plug-in with the hostile engine: effects objects made through the
// DLL's class object as COM makes them, a playing core, a real window and its redraw
// timer. The engine's bad records, unknown codes and odd delays are answered, and
// frames keep coming.
#include <gtest/gtest.h>

#include <cstring>

#include "DoubleLibrary.h"
#include "EngineInstall.h"
#include "FakeCore.h"
#include "HostileEngine.h"
#include "MessagePump.h"
#include "NebulonWMP.h"
#include "WMPInterfaces.h"
#include "WMPPublishedIDs.h"

namespace {

const long kGetS = 0x47657453;   // "GetS"
const long kGArt = 0x47417274;   // "GArt"
const long kPSta = 0x50537461;   // "PSta"
const long kBadParam = -55011;
const long kUnsupported = -55012;
const long kNoCoverArt = -55104;

typedef HRESULT(STDAPICALLTYPE* GetClassObjectProc)(REFCLSID, REFIID, void**);

// Gives each test an installed engine, the loaded plug-in DLL and a player frame with one child
// window. No effects object exists until the test calls MakeEffects or StartPlaying.
class WMPHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        EngineInstall::RemoveAny();
        ASSERT_TRUE(mInstall.Install(HOSTILE_ENGINE_DLL));
        ASSERT_TRUE(mEngine.Bind(mInstall.InstalledDllA().c_str()));
        mEngine.Reset();
        mDll = LoadLibraryW(doubles::NativePath(POLAR_WMP_DLL).c_str());
        ASSERT_NE(nullptr, mDll);

        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PolarHostilePlayerFrame";
        // The class outlives the test, so in a later test of the same process this call fails. The
        // result is ignored because the windows can use the class that is already there.
        RegisterClassW(&wc);
        // Only the child has WS_VISIBLE; the frame is never shown, so nothing appears on the
        // screen.
        mFrame = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        mVis = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, mFrame, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_NE(nullptr, mVis);
        std::memset(&mLevels, 0, sizeof(mLevels));
        // The levels stay constant and nonzero, so a sound record filled from them can be told
        // from an empty one.
        std::memset(mLevels.waveform, 200, sizeof(mLevels.waveform));
        std::memset(mLevels.frequency, 100, sizeof(mLevels.frequency));
        mLevels.state = 3;
    }

    void TearDown() override
    {
        // An assertion that failed in SetUp or MakeEffects leaves later pointers null, and
        // TearDown still runs, hence the checks. The effects object lets go of the core before the
        // fixture gives up its own reference to it.
        if (mEffects != nullptr) {
            mEffects->Destroy();
            mEffects->SetCore(nullptr);
            mEffects->Release();
        }
        if (mCore != nullptr)
            mCore->Release();
        // Destroying the frame destroys its children as well, so mVis and mVis2 need no calls of
        // their own.
        if (mFrame != nullptr)
            DestroyWindow(mFrame);
        // Messages still queued are dispatched while the plug-in's code is loaded; after
        // FreeLibrary a call into it could crash.
        PumpFor(5);
        if (mDll != nullptr)
            FreeLibrary(mDll);
        CoFreeUnusedLibraries();
        mEngine.Unbind();
        mInstall.Remove();
        CoUninitialize();
    }

    // An effects object with a playing core, given the window; nothing drawn yet.
    void MakeEffects()
    {
        // Asking the DLL's own export for the class object means the class need not be registered
        // on the machine.
        auto getClass = reinterpret_cast<GetClassObjectProc>(
            reinterpret_cast<void*>(GetProcAddress(mDll, "DllGetClassObject")));
        ASSERT_NE(nullptr, getClass);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK, getClass(CLSID_Nebulon_WMP, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        // The result is kept and checked only after the factory is released, because a failing
        // ASSERT returns at once and would leak it.
        HRESULT hr = factory->CreateInstance(nullptr, kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&mEffects));
        factory->Release();
        ASSERT_EQ(S_OK, hr);
        mCore = FakeCore::New();
        mCore->mPlayState = wmppsPlaying;
        ASSERT_EQ(S_OK, mEffects->SetCore(mCore));
        ASSERT_EQ(S_OK, mEffects->Create(mVis));
    }

    // MakeEffects, then audio until it has settled (the host waits 700 ms of playing).
    void StartPlaying()
    {
        MakeEffects();
        // A failed ASSERT in MakeEffects leaves only that function. Without this check Feed could
        // go on to call through a null mEffects.
        if (HasFatalFailure())
            return;
        Feed(900);
        ASSERT_EQ(1, mEngine.Counts().liveInstances);
    }

    // A second visualization window of the player frame.
    HWND OtherWindow()
    {
        mVis2 = CreateWindowExW(0, L"PolarHostilePlayerFrame", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, mFrame,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        return mVis2;
    }

    // Sends the same levels about every 20 ms and pumps messages in between, which lets window
    // timers fire. At least one block is sent, even for 0 ms. The unsigned subtraction stays right
    // when the tick count wraps.
    void Feed(DWORD inMillis)
    {
        DWORD start = GetTickCount();
        do {
            mEffects->RenderWindowed(&mLevels, FALSE);
            PumpFor(20);
        } while (GetTickCount() - start < inMillis);
    }

    // Feeds the player's audio until inDone() holds or 5 s passed.
    template <typename F>
    bool FeedUntil(F inDone)
    {
        // The condition is tested before the clock, so one that already holds returns true without
        // sending audio, and one that comes true during the last pump still counts.
        DWORD start = GetTickCount();
        while (!inDone()) {
            if (GetTickCount() - start > 5000)
                return false;
            mEffects->RenderWindowed(&mLevels, FALSE);
            PumpFor(20);
        }
        return true;
    }

    EngineInstall mInstall;
    HostileEngine mEngine;
    HMODULE mDll = nullptr;
    HWND mFrame = nullptr;
    HWND mVis = nullptr;
    HWND mVis2 = nullptr;
    // Holds a reference that TearDown releases unless the pointer is null. A test that releases
    // the object itself must therefore clear the pointer.
    IWMPEffects2* mEffects = nullptr;
    FakeCore* mCore = nullptr;
    TimedLevel mLevels;
};

TEST_F(WMPHostile, EveryRecordIsCheckedBeforeItIsUsed)
{
    // Each row scripts one request with one kind of record and names the result the engine should
    // get back. kHOS_RecValue earns the three known codes kBadParam, while the unknown code gets
    // kUnsupported with the same kind of record.
    struct Case {
        long code;
        long kind;
        long want;
    } cases[] = {
        {kGetS, kHOS_RecValue, kBadParam},
        {kGetS, kHOS_RecGood, 0},
        {kGetS, kHOS_RecMisaligned, 0},
        {kGetS, kHOS_RecUnmapped, kBadParam},
        {kGetS, kHOS_RecNoAccess, kBadParam},
        {kGetS, kHOS_RecStraddling, kBadParam},
        {kGetS, kHOS_RecReadOnly, kBadParam},
        {kGetS, kHOS_RecBadArrays, 0},
        {kGetS, kHOS_RecShortArrays, 0},
        {kPSta, kHOS_RecValue, kBadParam},
        {kPSta, kHOS_RecGood, 0},
        {kPSta, kHOS_RecUnmapped, kBadParam},
        {kPSta, kHOS_RecNoAccess, kBadParam},
        {kPSta, kHOS_RecReadOnly, kBadParam},
        {kGArt, kHOS_RecValue, kBadParam},
        {kGArt, kHOS_RecGood, kNoCoverArt},   // no media, no picture
        {kGArt, kHOS_RecUnmapped, kBadParam},
        {kGArt, kHOS_RecNoAccess, kBadParam},
        {kGArt, kHOS_RecStraddling, kBadParam},
        {kGArt, kHOS_RecReadOnly, kBadParam},
        {0x5A7A7A7A /* "Zzzz" */, kHOS_RecValue, kUnsupported},
    };
    StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << c.code << " kind " << std::dec << c.kind);
        // Results of one code pile up over the cases, so the count is taken before the script is
        // set. With 2 GetS results already there, the wait ends when a third arrives, and back()
        // then belongs to this case and not to the one before.
        size_t before = mEngine.ResultsOf(c.code).size();
        mEngine.Script(kHOS_AtRender, c.code, c.kind);
        ASSERT_TRUE(FeedUntil([&] { return mEngine.ResultsOf(c.code).size() > before; }));
        HOS_Result got = mEngine.ResultsOf(c.code).back();
        EXPECT_EQ(c.want, got.result);
        // A result of 0 is not enough here: the record must also have come back with waveform
        // data, even when it is misaligned.
        if (c.code == kGetS && (c.kind == kHOS_RecGood || c.kind == kHOS_RecMisaligned)) {
            EXPECT_GT(got.after.sound.waveformCount, 0);
        }
        // Unusable arrays do not fail the request. The result is still 0, but both counts come
        // back as 0, which tells the engine that nothing was written to them.
        if (c.code == kGetS && (c.kind == kHOS_RecBadArrays || c.kind == kHOS_RecShortArrays)) {
            EXPECT_EQ(0, got.after.sound.waveformCount);
            EXPECT_EQ(0, got.after.sound.spectrumCount);
        }
    }
    // Frames still come.
    int renders = mEngine.Counts().render;
    // Three further renders show that the last bad record did not stop the drawing.
    EXPECT_TRUE(FeedUntil([&] { return mEngine.Counts().render >= renders + 3; }));
}

// Delays the engine should not answer: the redraw timer keeps drawing when the delay is
// at or below zero, however far below.
TEST_F(WMPHostile, FramesKeepComingAfterNegativeDelays)
{
    // The last value is the lowest 32-bit long, which has no positive counterpart. It is written
    // as a subtraction because 2147483648 does not fit in a long.
    const long delays[] = {0, -6, -100, -2147483647 - 1};
    StartPlaying();
    for (long delay : delays) {
        SCOPED_TRACE(delay);
        mEngine.SetDelay(delay);
        // Counted afresh for each delay: if 12 frames were drawn so far, the wait ends at 17, so a
        // single leftover frame cannot pass the test.
        int renders = mEngine.Counts().render;
        EXPECT_TRUE(FeedUntil([&] { return mEngine.Counts().render >= renders + 5; }));
    }
}

// The longest delay stops the frames cleanly; a new window brings them back.
TEST_F(WMPHostile, AHugeDelayStopsTheFramesUntilTheWindowChanges)
{
    StartPlaying();
    mEngine.SetDelay(2147483647);
    int renders = mEngine.Counts().render;
    // One more frame has to be drawn with the huge delay set before the stop can be measured. The
    // count is then taken again, and 300 ms of audio must not change it.
    ASSERT_TRUE(FeedUntil([&] { return mEngine.Counts().render > renders; }));
    renders = mEngine.Counts().render;
    Feed(300);
    EXPECT_EQ(renders, mEngine.Counts().render);

    // The short delay is set before the new window is given, so the frames that window starts no
    // longer meet the huge one.
    mEngine.SetDelay(10);
    HWND other = OtherWindow();
    ASSERT_NE(nullptr, other);
    ASSERT_EQ(S_OK, mEffects->Create(other));
    EXPECT_TRUE(FeedUntil([&] { return mEngine.Counts().render >= renders + 3; }));
}

// An engine without a usable table, or one that makes no instance, draws nothing; the
// player's calls keep their normal answers and the object goes away cleanly.
TEST_F(WMPHostile, AnEngineThatCannotStartDrawsNothingAndTheObjectStillAnswers)
{
    enum Breaks { kTableFails, kNullTable, kUnreadableTable, kNoInstance };
    struct Case {
        const char* what;
        Breaks breaks;
    } cases[] = {
        {"GetBFVisualAPI fails", kTableFails},
        {"no table", kNullTable},
        {"a table that cannot be read", kUnreadableTable},
        {"no instance", kNoInstance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting first keeps each case to a single break, without what the previous case had
        // set.
        mEngine.Reset();
        switch (c.breaks) {
            case kTableFails:      mEngine.SetTable(-1234, kHOS_TableNull); break;
            case kNullTable:       mEngine.SetTable(0, kHOS_TableNull); break;
            case kUnreadableTable: mEngine.SetTable(0, kHOS_TableUnreadable); break;
            case kNoInstance:      mEngine.SetCreate(0, false); break;
        }
        // StartPlaying would not do here, as it asserts one live instance and these cases must
        // have none.
        MakeEffects();
        Feed(200);
        HOS_Counts counts = mEngine.Counts();
        EXPECT_EQ(0, counts.render);
        EXPECT_EQ(0, counts.setPort);
        EXPECT_EQ(0, counts.liveInstances);
        DWORD caps = 0;
        EXPECT_EQ(S_OK, mEffects->GetCapabilities(&caps));
        LRESULT result = 0;
        EXPECT_EQ(S_FALSE, mEffects->OnWindowMessage(WM_LBUTTONDOWN, 0, 0, &result));
        EXPECT_EQ(S_OK, mEffects->Destroy());
        EXPECT_EQ(S_OK, mEffects->SetCore(nullptr));
        mEffects->Release();
        // The loop gives up both objects itself so that the next case starts with new ones.
        // Clearing the pointers keeps TearDown from releasing them a second time.
        mEffects = nullptr;
        mCore->Release();
        mCore = nullptr;
        PumpFor(5);
    }
}

}  // namespace
