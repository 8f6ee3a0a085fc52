/*
 * Checks which display a window is assigned to, how large a display is and which modes it offers.
 * Entries of the platform table are replaced by functions that record their arguments or answer
 * from a script, and the base fixture puts the table back afterwards. The multi-monitor lookup is
 * remembered between calls, so a test that changes the available functions midway must also reset
 * that memory. The mode tests compare both the resulting list and the exact sequence of questions
 * asked.
 */
#include "BFDisplayUtils.h"

#include <string>
#include <vector>

#include "BFIntList.h"
#include "DisplayTestSupport.h"

namespace {

// The replacements are plain Windows function pointers and receive no fixture object, so what they
// record sits in static members that tests clear before use.
class DisplayUtilsTest : public DisplayTest {
protected:
    // USER32 as it is, but MonitorFromPoint records its arguments and answers kMarker.
    static FARPROC WINAPI LookUpRecording(HMODULE inModule, LPCSTR inName)
    {
        // The other names must still resolve, because one missing function turns the whole
        // multi-monitor support off.
        if (strcmp(inName, "MonitorFromPoint") == 0)
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(RecordingMonitorFromPoint));
        return ::GetProcAddress(inModule, inName);
    }
    static HMONITOR WINAPI RecordingMonitorFromPoint(POINT inPoint, DWORD inFlags)
    {
        sPoints.push_back(inPoint);
        sFlags.push_back(inFlags);
        return reinterpret_cast<HMONITOR>(kMarker);
    }
    // Getting this value back as the display ID shows that the recorded call supplied the answer.
    static constexpr long kMarker = 0x5150;
    static inline std::vector<POINT> sPoints;
    static inline std::vector<DWORD> sFlags;
};

TEST_F(DisplayUtilsTest, WindowIsOnTheDisplayWindowsNames)
{
    TestWindow w(100, 100, 400, 300);
    ASSERT_NE(nullptr, w.Get());
    EXPECT_EQ(AsDisplayID(MonitorFromWindow(w.Get(), MONITOR_DEFAULTTONEAREST)),
              BFDisplayUtils::GetDisplayID_Wind(w.Get()));
}

TEST_F(DisplayUtilsTest, NoWindowIsOnThePrimaryDisplay)
{
    const long primary = AsDisplayID(PrimaryMonitor());
    // Zero would mean that no monitor was found, and the comparisons below would prove little.
    ASSERT_NE(0, primary);
    EXPECT_EQ(primary, BFDisplayUtils::GetDisplayID_Wind(nullptr));
    // A handle whose window is destroyed is treated like null, not as an error.
    EXPECT_EQ(primary, BFDisplayUtils::GetDisplayID_Wind(TestWindow::Dead()));
}

// For the rectangle -3, 0, 0, 10 the sum -3 + 0 halves to -1, where a right shift would give -2;
// vertically 0 + 10 gives 5. For -7, -9, -2, -4 the sums -9 and -13 give -4 and -6.
struct CentreCase {
    BFRect rect;
    long wantH, wantV;
};

// Halving truncates toward zero, so a centre left of or above the origin rounds up.
const CentreCase kCentres[] = {
    {{-3, 0, 0, 10}, -1, 5},
    {{10, 20, 31, 41}, 20, 30},
    {{-7, -9, -2, -4}, -4, -6},
    {{-100, -50, 100, 50}, 0, 0},
};

TEST_F(DisplayUtilsTest, AsksForTheMonitorNearestTheWindowsCentre)
{
    // SetUp has cleared the lookup flag, so the first query in the loop resolves its functions
    // through this replacement and later rounds reuse them.
    gBFDisplayCalls.mGetProcAddress = LookUpRecording;
    for (const CentreCase& c : kCentres) {
        TestWindow w(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        ASSERT_NE(nullptr, w.Get());
        sPoints.clear();
        sFlags.clear();
        EXPECT_EQ(kMarker, BFDisplayUtils::GetDisplayID_Wind(w.Get()));
        // One question per window; this assertion also protects the element access below.
        ASSERT_EQ(1u, sPoints.size()) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(c.wantH, sPoints[0].x) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(c.wantV, sPoints[0].y) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(static_cast<DWORD>(MONITOR_DEFAULTTONEAREST), sFlags[0]);
    }
}

TEST_F(DisplayUtilsTest, WithoutMultiMonitorEveryWindowIsOnTheOneDisplay)
{
    TestWindow w(100, 100, 400, 300);
    ASSERT_NE(nullptr, w.Get());
    // The other functions are still there, yet even a live window now gets the fixed identifier.
    HideFunction("MonitorFromPoint");
    EXPECT_EQ(kBFPrimaryDisplayID, BFDisplayUtils::GetDisplayID_Wind(w.Get()));
    EXPECT_EQ(kBFPrimaryDisplayID, BFDisplayUtils::GetDisplayID_Wind(nullptr));
    EXPECT_EQ(kBFPrimaryDisplayID, BFDisplayUtils::GetDisplayID_Wind(TestWindow::Dead()));
}

// Stands in the table for the handle Windows gives the primary monitor.
const long kPrimaryHandle = -1;

struct ResolutionCase {
    const char* what;
    bool multiMon;
    long dispID;
    bool want;
};

// The two kinds of identifier exclude each other: a monitor handle works only with multi-monitor
// support, the fixed identifier only without it.
const ResolutionCase kResolutions[] = {
    {"primary monitor", true, kPrimaryHandle, true},
    {"unknown handle", true, 0x777, false},
    {"fixed identifier where Windows has monitors", true, kBFPrimaryDisplayID, false},
    {"fixed identifier", false, kBFPrimaryDisplayID, true},
    {"monitor handle without multi-monitor", false, kPrimaryHandle, false},
    {"null without multi-monitor", false, 0, false},
};

TEST_F(DisplayUtilsTest, ResolutionIsTheScreenSizeOrNothing)
{
    const long screenW = GetSystemMetrics(SM_CXSCREEN);
    const long screenH = GetSystemMetrics(SM_CYSCREEN);
    for (const ResolutionCase& c : kResolutions) {
        // Rows switch between the two modes, so the remembered lookup has to be dropped each time.
        // HideFunction does that itself; restoring the table does not.
        if (c.multiMon) {
            gBFDisplayCalls = mSaved;
            g_fMultiMonInitDone = false;
        } else {
            HideFunction("GetMonitorInfoA");
        }
        long id = c.dispID == kPrimaryHandle ? AsDisplayID(PrimaryMonitor()) : c.dispID;
        // Starts at -1 so that the zeros expected after a failure must have been written by the
        // call.
        BFPoint size = {-1, -1};
        EXPECT_EQ(c.want, BFDisplayUtils::GetDisplayResolution(id, &size)) << c.what;
        EXPECT_EQ(c.want ? screenW : 0, size.h) << c.what;
        EXPECT_EQ(c.want ? screenH : 0, size.v) << c.what;
    }
}

TEST_F(DisplayUtilsTest, ResolutionWithoutARecordIsFalse)
{
    EXPECT_FALSE(BFDisplayUtils::GetDisplayResolution(AsDisplayID(PrimaryMonitor()), nullptr));
}

// ---------------------------------------------------------------------------------
// Display modes from a scripted EnumDisplaySettingsA.

struct FakeMode {
    const char* device;  // null: the default display device
    DWORD width, height, bits, frequency;
};

// Packs the width above the low 16 bits and the height into them, so numeric order is by width,
// then height. 640 x 480 gives 640 * 65536 + 480 = 41943520.
constexpr long Res(long inW, long inH)
{
    return inW * 65536 + inH;
}

class DisplayModesTest : public DisplayTest {
protected:
    void SetUp() override
    {
        // The base class has to save the table before the fake goes in, or TearDown would put the
        // fake back.
        DisplayTest::SetUp();
        sModes.clear();
        sCalls.clear();
        sBadRecords = 0;
        gBFDisplayCalls.mEnumDisplaySettingsA = FakeEnumDisplaySettings;
    }

    static bool SameDevice(const char* inA, const char* inB)
    {
        // Null stands for the default device and equals only null; strcmp must not see it.
        if (!inA || !inB)
            return inA == inB;
        return strcmp(inA, inB) == 0;
    }

    static BOOL WINAPI FakeEnumDisplaySettings(LPCSTR inDevice, DWORD inModeNum, DEVMODEA* ioMode)
    {
        sCalls.push_back(std::string(inDevice ? inDevice : "(default)") + "#" +
                         std::to_string(inModeNum));
        // Counts badly prepared records. The fake writes 64 into dmDriverExtra below, so a caller
        // that reuses its record without resetting that field is caught at the next call.
        if (ioMode->dmSize != 156 || ioMode->dmDriverExtra != 0)
            sBadRecords++;
        // Counts the modes of the requested device alone. For "display1" and mode 1 the default
        // rows are skipped, 1280 x 1024 is number 0, and 640 x 480 at 85 Hz is the answer.
        DWORD n = 0;
        for (const FakeMode& m : sModes) {
            if (!SameDevice(m.device, inDevice))
                continue;
            if (n++ != inModeNum)
                continue;
            ioMode->dmPelsWidth = m.width;
            ioMode->dmPelsHeight = m.height;
            ioMode->dmBitsPerPel = m.bits;
            ioMode->dmDisplayFrequency = m.frequency;
            ioMode->dmDriverExtra = 64;  // drivers report their private bytes here
            return TRUE;
        }
        return FALSE;
    }

    static std::vector<long> Contents(const BFIntList& inList)
    {
        std::vector<long> out;
        for (int i = 1; i <= inList.Count(); i++)
            out.push_back(inList.Fetch(i));
        return out;
    }

    static inline std::vector<FakeMode> sModes;
    static inline std::vector<std::string> sCalls;
    static inline int sBadRecords = 0;
};

// Several devices, the same sizes at several depths and refresh rates, out of order.
const FakeMode kFallbackDevices[] = {
    {nullptr, 800, 600, 32, 60},
    {nullptr, 640, 480, 32, 60},
    {nullptr, 1024, 768, 16, 60},
    {nullptr, 1024, 768, 24, 60},
    {nullptr, 1024, 768, 32, 60},
    {nullptr, 1024, 768, 32, 75},
    {nullptr, 1280, 1024, 8, 60},
    {"display1", 1280, 1024, 32, 60},
    {"display1", 640, 480, 32, 85},
    {"display3", 1600, 1200, 16, 60},
    {"display3", 1152, 864, 24, 60},
    {"display4", 1920, 1080, 32, 60},
};

struct DepthCase {
    int depth;
    std::vector<long> want;
};

// Depths 24 and 32 count as one: 1152 x 864 exists only at 24 bits but appears under both. 1024 x
// 768 occurs three times at those depths and is listed once. 1920 x 1080 is missing because
// display4 is not asked.
const DepthCase kDepths[] = {
    {32, {Res(640, 480), Res(800, 600), Res(1024, 768), Res(1152, 864), Res(1280, 1024)}},
    {24, {Res(640, 480), Res(800, 600), Res(1024, 768), Res(1152, 864), Res(1280, 1024)}},
    {16, {Res(1024, 768), Res(1600, 1200)}},
    {8, {Res(1280, 1024)}},
    {15, {}},
};

TEST_F(DisplayModesTest, WithoutADeviceNameGathersTheDefaultAndNumberedDevices)
{
    sModes.assign(std::begin(kFallbackDevices), std::end(kFallbackDevices));
    for (const DepthCase& c : kDepths) {
        BFIntList list(bf_OrderImportant);
        // These two entries are absent from the expected lists, so old contents must be dropped,
        // even at depth 15 where nothing replaces them.
        list.Add(Res(3, 3));
        list.Add(Res(1, 1));
        sCalls.clear();
        // The fixed identifier is no monitor DirectDraw knows, so no device name is found.
        BFDisplayUtils::DetectDisplayModes(kBFPrimaryDisplayID, c.depth, &list);
        EXPECT_EQ(c.want, Contents(list)) << "depth " << c.depth;

        // Each device is read until its first failure: seven default modes take eight calls. The
        // empty display2 does not end the search, since display3 is still asked.
        const std::vector<std::string> wantCalls = {
            "(default)#0", "(default)#1", "(default)#2", "(default)#3", "(default)#4",
            "(default)#5", "(default)#6", "(default)#7",
            "display1#0", "display1#1", "display1#2",
            "display2#0",
            "display3#0", "display3#1", "display3#2",
        };
        EXPECT_EQ(wantCalls, sCalls) << "depth " << c.depth;
    }
    EXPECT_EQ(0, sBadRecords);
}

TEST_F(DisplayModesTest, TheListStaysSortedForLaterAdditions)
{
    sModes = {{nullptr, 800, 600, 32, 60}, {nullptr, 640, 480, 32, 60}};
    BFIntList list(bf_OrderNotImportant);
    BFDisplayUtils::DetectDisplayModes(kBFPrimaryDisplayID, 32, &list);
    // Lands between the two existing sizes although the list was created as unordered, so
    // detection leaves it in sorted mode.
    list.Add(Res(720, 400));
    EXPECT_EQ((std::vector<long>{Res(640, 480), Res(720, 400), Res(800, 600)}), Contents(list));
}

// DirectDraw knows the display's device name once it is loaded in the process.
class DisplayModesWithDirectDrawTest : public DisplayModesTest {
protected:
    void SetUp() override
    {
        DisplayModesTest::SetUp();
        mDirectDraw = LoadLibraryA("ddraw.dll");
        ASSERT_NE(nullptr, mDirectDraw);
        mMonitor = PrimaryMonitor();
        MONITORINFOEXA info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetMonitorInfoA(mMonitor, &info));
        mDevice = info.szDevice;
    }
    void TearDown() override
    {
        if (mDirectDraw)
            FreeLibrary(mDirectDraw);
        DisplayModesTest::TearDown();
    }

    HMODULE mDirectDraw = nullptr;
    HMONITOR mMonitor = nullptr;
    std::string mDevice;
};

TEST_F(DisplayModesWithDirectDrawTest, EnumeratesOnlyTheNamedDevice)
{
    // The entries hold bare pointers into mDevice, which must stay unchanged while the fake can be
    // called.
    sModes = {
        {mDevice.c_str(), 1024, 768, 32, 60},
        {mDevice.c_str(), 800, 600, 24, 60},
        {mDevice.c_str(), 640, 480, 16, 60},
        {nullptr, 1920, 1080, 32, 60},
        {"display1", 1600, 1200, 32, 60},
    };
    BFIntList list(bf_OrderNotImportant);
    BFDisplayUtils::DetectDisplayModes(AsDisplayID(mMonitor), 32, &list);
    EXPECT_EQ((std::vector<long>{Res(800, 600), Res(1024, 768)}), Contents(list));

    // Mode 0 is asked once to see that the name works, then the walk starts over.
    const std::vector<std::string> wantCalls = {
        mDevice + "#0", mDevice + "#0", mDevice + "#1", mDevice + "#2", mDevice + "#3",
    };
    EXPECT_EQ(wantCalls, sCalls);
    EXPECT_EQ(0, sBadRecords);
}

TEST_F(DisplayModesWithDirectDrawTest, ANameWithoutModesFallsBackToTheDefaultDevice)
{
    // No entry carries the monitor's own name, so the trial call for mode 0 fails and the default
    // and numbered devices are read instead.
    sModes = {{nullptr, 1024, 768, 32, 60}, {"display2", 800, 600, 32, 60}};
    BFIntList list(bf_OrderNotImportant);
    BFDisplayUtils::DetectDisplayModes(AsDisplayID(mMonitor), 32, &list);
    EXPECT_EQ((std::vector<long>{Res(800, 600), Res(1024, 768)}), Contents(list));

    const std::vector<std::string> wantCalls = {
        mDevice + "#0", "(default)#0", "(default)#1", "display1#0",
        "display2#0", "display2#1", "display3#0",
    };
    EXPECT_EQ(wantCalls, sCalls);
    EXPECT_EQ(0, sBadRecords);
}

// Windows' own answer: the screen's size is among the modes at its depth.
TEST(DisplayModesOfThisMachine, IncludeTheCurrentScreenSize)
{
    // Uses no fixture and no fake, so the current screen size must be offered at 24 or 32 bits on
    // the machine running it.
    BFIntList list(bf_OrderNotImportant);
    HMONITOR monitor = PrimaryMonitor();
    BFDisplayUtils::DetectDisplayModes(AsDisplayID(monitor), 32, &list);
    const long screen = Res(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Positions start at 1, so 0 means not found.
    EXPECT_NE(0, list.FindIndexOf(screen));
    // Strictly rising values show both that the list is sorted and that it has no duplicates.
    for (int i = 2; i <= list.Count(); i++)
        EXPECT_LT(list.Fetch(i - 1), list.Fetch(i));
}

}  // namespace
