// The handler's "init": stored settings, full-screen options, the engine session. What
// both message sets do alike runs through both.
#include "ImportPatch.h"
#include "PluginFixture.h"

namespace {

std::vector<unsigned char> PrefsBytes(unsigned long inMarker, long inWidth, long inHeight, short inDepth,
                                      short inFourth = 0)
{
    std::vector<unsigned char> bytes(32, 0);
    std::memcpy(&bytes[0], &inMarker, 4);
    std::memcpy(&bytes[4], &inWidth, 4);
    std::memcpy(&bytes[8], &inHeight, 4);
    std::memcpy(&bytes[12], &inDepth, 2);
    std::memcpy(&bytes[14], &inFourth, 2);
    return bytes;
}

TEST_F(PluginTest, InitAnswersWithTheObjectAndStartsTheEngineSession)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    EXPECT_NE(nullptr, mPlayer.mRefCon);
    EXPECT_EQ(2u, mPlayer.mInitOptions);

    std::vector<REC_Call> gets = EngineCalls(kREC_GetAPI);
    ASSERT_EQ(1u, gets.size());
    EXPECT_EQ(14, gets[0].arg1);
    EXPECT_EQ(1, mEngine.TablesOut());
    // The instance waits for the first window.
    EXPECT_TRUE(EngineCalls(kREC_CreateInstance).empty());

    std::vector<FakePlayerCall> gprf = mPlayer.Calls(kPlayerGetPluginDataMessage);
    ASSERT_EQ(1u, gprf.size());
    EXPECT_NE(nullptr, gprf[0].info.u.getPluginDataMessage.dataPtr);
    EXPECT_EQ(32u, gprf[0].info.u.getPluginDataMessage.dataBufferSize);
}

class InitTest : public BothSetsTest {};

TEST_P(InitTest, StoredSettingsAreKeptOnlyWhenWholeMarkedAndPlausible)
{
    const long w = GetSystemMetrics(SM_CXSCREEN);
    const long h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* what;
        std::vector<unsigned char> stored;
        long reportedSize;   // -1: what was stored
        long status;
        bool kept;
    } cases[] = {
        {"whole record", PrefsBytes(32, w, h, 16), -1, 0, true},
        {"kept, but no display offers 1001 x 701", PrefsBytes(32, 1001, 701, 16), -1, 0, true},
        {"height 99", PrefsBytes(32, w, 99, 16), -1, 0, false},
        {"width 99", PrefsBytes(32, 99, h, 16), -1, 0, false},
        {"marker 16", PrefsBytes(16, w, h, 16), -1, 0, false},
        {"28 bytes returned", PrefsBytes(32, w, h, 16), 28, 0, false},
        {"player error", PrefsBytes(32, w, h, 16), -1, -1, false},
        {"nothing stored", {}, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPlayer.ClearCalls();
        mPlayer.mStoredData = c.stored;
        mPlayer.mGetDataReportedSize = c.reportedSize;
        mPlayer.mGetDataStatus = c.status;
        ASSERT_EQ(0, mPlayer.VisualInit());

        // The full-screen options follow the kept settings; without them the bit depths
        // are 0. The size is the preferred one when it is a mode of the display, else
        // the display's current one (every case here ends up with the current size).
        std::vector<FakePlayerCall> sfop = mPlayer.Calls(kPlayerSetFullScreenOptionsMessage);
        ASSERT_EQ(1u, sfop.size());
        const PlayerSetFullScreenOptionsMessage& opt = sfop[0].Message<PlayerSetFullScreenOptionsMessage>();
        EXPECT_EQ(c.kept ? 16 : 0, opt.minBitDepth);
        EXPECT_EQ(32, opt.maxBitDepth);
        EXPECT_EQ(c.kept ? 16 : 0, opt.preferredBitDepth);
        EXPECT_EQ(w, opt.desiredWidth);
        EXPECT_EQ(h, opt.desiredHeight);

        // Closing stores kept settings unchanged and nothing otherwise.
        ASSERT_EQ(0, mPlayer.Cleanup());
        std::vector<FakePlayerCall> sprf = mPlayer.Calls(kPlayerSetPluginDataMessage);
        if (c.kept) {
            ASSERT_EQ(1u, sprf.size());
            EXPECT_EQ(c.stored, sprf[0].data);
        } else {
            EXPECT_TRUE(sprf.empty());
        }
    }
}

// The display's modes as the plug-in asks Windows for them, answered from a fixed list
// for every device name.
struct FixedMode {
    DWORD width, height, bits;
};
const FixedMode kFixedModes[] = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 24}, {1152, 864, 16}};

BOOL WINAPI FixedEnumDisplaySettingsA(LPCSTR, DWORD inModeNum, DEVMODEA* ioMode)
{
    if (inModeNum >= sizeof(kFixedModes) / sizeof(kFixedModes[0]))
        return FALSE;
    ioMode->dmPelsWidth = kFixedModes[inModeNum].width;
    ioMode->dmPelsHeight = kFixedModes[inModeNum].height;
    ioMode->dmBitsPerPel = kFixedModes[inModeNum].bits;
    ioMode->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    return TRUE;
}

TEST_P(InitTest, FullScreenSizeIsThePreferredOneOnlyWhenTheDisplayOffersItIn32Bits)
{
    void* original = FakeSwapImport(mPlayer.Module(), "user32.dll", "EnumDisplaySettingsA",
                                    (void*)FixedEnumDisplaySettingsA);
    ASSERT_NE(nullptr, original);
    const short w = (short)GetSystemMetrics(SM_CXSCREEN);
    const short h = (short)GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* what;
        long width, height;
        short depth;
        short wantWidth, wantHeight;
    } cases[] = {
        {"800 x 600 is a mode", 800, 600, 32, 800, 600},
        {"a mode, with the preferred depth passed on", 640, 480, 16, 640, 480},
        {"a 24-bit mode counts as 32", 1024, 768, 32, 1024, 768},
        {"offered at 16 bits only: the current size", 1152, 864, 16, w, h},
        {"no such mode: the current size", 1600, 1200, 32, w, h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wantWidth == w && c.wantHeight == h) {
            ASSERT_FALSE(c.width == w && c.height == h) << "the display's own size tells nothing here";
        }
        mPlayer.ClearCalls();
        mPlayer.mStoredData = PrefsBytes(32, c.width, c.height, c.depth);
        ASSERT_EQ(0, mPlayer.VisualInit());
        std::vector<FakePlayerCall> sfop = mPlayer.Calls(kPlayerSetFullScreenOptionsMessage);
        ASSERT_EQ(1u, sfop.size());
        const PlayerSetFullScreenOptionsMessage& opt = sfop[0].Message<PlayerSetFullScreenOptionsMessage>();
        EXPECT_EQ(c.depth, opt.minBitDepth);
        EXPECT_EQ(32, opt.maxBitDepth);
        EXPECT_EQ(c.depth, opt.preferredBitDepth);
        EXPECT_EQ(c.wantWidth, opt.desiredWidth);
        EXPECT_EQ(c.wantHeight, opt.desiredHeight);
        ASSERT_EQ(0, mPlayer.Cleanup());
    }
    FakeSwapImport(mPlayer.Module(), "user32.dll", "EnumDisplaySettingsA", original);
}

TEST_P(InitTest, InitOnTheExistingObjectReloadsSettingsButKeepsTheSession)
{
    ASSERT_EQ(0, mPlayer.VisualInit());
    void* first = mPlayer.mRefCon;
    ASSERT_EQ(0, mPlayer.VisualInit());
    EXPECT_EQ(first, mPlayer.mRefCon);
    EXPECT_EQ(2u, mPlayer.Calls(kPlayerGetPluginDataMessage).size());
    EXPECT_EQ(1u, EngineCalls(kREC_GetAPI).size());
    EXPECT_EQ(1, mEngine.TablesOut());
}

TEST_P(InitTest, CleanupEndsTheInstanceAndTheSession)
{
    StartShowing();
    ASSERT_EQ(0, mPlayer.Cleanup());
    EXPECT_EQ(0, mEngine.LiveInstances());
    EXPECT_EQ(1u, EngineCalls(kREC_ReleaseInstance).size());
    EXPECT_EQ(0, mEngine.TablesOut());
    EXPECT_EQ(1u, EngineCalls(kREC_ReleaseAPI).size());
}

POLAR_BOTH_SETS(InitTest);

class NoEngineTest : public PluginTest {
protected:
    bool WantEngine() const override { return false; }
};

TEST_F(NoEngineTest, InitFailsWithFileNotFoundAndLeavesTheOutputsAlone)
{
    // The refCon preset stands for whatever the player left there: a failed "init" with a
    // null reference value must not write either output.
    void* const untouched = reinterpret_cast<void*>(0x1234);
    mPlayer.mRefCon = nullptr;
    EXPECT_EQ(-43, mPlayer.VisualInit(untouched, 77));
    EXPECT_EQ(untouched, mPlayer.mLastInit.refCon);
    EXPECT_EQ(77u, mPlayer.mLastInit.options);
    EXPECT_EQ(nullptr, mPlayer.mRefCon);
}

// An engine built for the other processor where this plug-in looks (a 32-bit one in a
// 64-bit player's program files folder, or the reverse).
class OtherArchitectureEngineTest : public NoEngineTest {
protected:
    void SetUp() override
    {
        NoEngineTest::SetUp();
        ASSERT_TRUE(mInstall.Install(OTHER_ARCH_RECORDING_ENGINE_DLL)) << OTHER_ARCH_RECORDING_ENGINE_DLL;
    }
};

// A 32-bit plug-in cannot use a 64-bit engine: no engine for it. A 64-bit plug-in runs a
// 32-bit one through the bridge program beside it. Neither loads the library itself.
TEST_F(OtherArchitectureEngineTest, InitFindsNoEngineOrRunsItThroughTheBridge)
{
    void* const untouched = reinterpret_cast<void*>(0x1234);
    mPlayer.mRefCon = nullptr;
    long result = mPlayer.VisualInit(untouched, 77);
    if (sizeof(void*) == 4) {
        EXPECT_EQ(-43, result);
        EXPECT_EQ(untouched, mPlayer.mLastInit.refCon);
        EXPECT_EQ(nullptr, mPlayer.mRefCon);
    } else {
        EXPECT_EQ(0, result);
        EXPECT_NE(nullptr, mPlayer.mRefCon);
    }
    EXPECT_EQ(nullptr, GetModuleHandleW(mInstall.InstalledDll().c_str())) << "the library was loaded";
}

TEST_F(NoEngineTest, WithoutAnObjectEveryMessageIsIgnored)
{
    struct Case {
        char code[5];
        long want;
    } cases[] = {
        {"clr ", 0}, {"show", 0}, {"swin", 0}, {"hide", 0}, {"vply", 0}, {"ctrk", 0},
        {"vpau", 0}, {"vunp", 0}, {"vstp", 0}, {"vrnd", 0}, {"null", 0}, {"vupd", 0},
        {"cnfg", 0}, {"setp", 0}, {"voff", 0}, {"von ", 0}, {"vevt", -4}, {"wxyz", 0},
    };
    VisualPluginMessageInfo info;
    for (const Case& c : cases) {
        std::memset(&info, 0, sizeof(info));
        mPlayer.ClearCalls();
        EXPECT_EQ(c.want, mPlayer.Handler()(ITFourCC(c.code), &info, nullptr)) << c.code;
        EXPECT_TRUE(mPlayer.Calls().empty()) << c.code;
    }
}

}  // namespace
