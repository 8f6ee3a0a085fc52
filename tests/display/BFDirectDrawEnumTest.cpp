/*
 * Checks how a list of DirectDraw devices leads to one chosen display device. The first half feeds
 * hand-written device lists to the call-back and compares its return values and the info block it
 * fills. The second half asks for the name and GUID belonging to a monitor, with DirectDraw
 * absent, loaded, or loaded without its enumerator; the expected GUIDs come from an enumeration
 * the fixture runs itself. The test that needs DirectDraw absent skips itself when the library is
 * already in the process.
 */
#include "BFDirectDrawEnum.h"

#include <ctype.h>

#include <string>
#include <vector>

#include "BFDisplayUtils.h"
#include "BFIntList.h"
#include "DisplayTestSupport.h"
#include "UtilStr.h"

namespace {

// ---------------------------------------------------------------------------------
// The call-back, fed device lists the way DirectDraw reports them.

const GUID kGuidB = {0xB0000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGuidC = {0xC0000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGuidD = {0xD0000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGuidE = {0xE0000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGuidF = {0xF0000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kGuidG = {0x60000001, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from all the device GUIDs above, so an output still holding it was not written.
const GUID kGuidBefore = {0x12345678, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};

struct Device {
    const GUID* guid;
    const char* desc;
    const char* name;
    long monitor;
};

// Has "display" in its name but no GUID, and the tables expect it to be passed over without taking
// an index.
const Device kPrimaryDriver = {nullptr, "Primary driver", "display", 0};
// The accepted names spell "display" in three different letter cases, so a case-sensitive
// comparison would lose Card C or Card E.
const Device kCardB = {&kGuidB, "Card B", "\\\\.\\DISPLAY1", 0x11};
const Device kCardC = {&kGuidC, "Card C", "\\\\.\\Display2", 0x22};
// Has a GUID and a monitor, but its name lacks "display"; its monitor 0x33 must therefore never
// satisfy a search.
const Device kTvOut = {&kGuidD, "TV encoder", "tvout", 0x33};
const Device kCardE = {&kGuidE, "Card E", "\\\\.\\dIsPlAy3", 0x44};
const Device kNoName = {&kGuidF, "Nameless", nullptr, 0x55};
const Device kDetached = {&kGuidG, "Detached card", "\\\\.\\DISPLAY9", 0};  // on no monitor

// In searchFor, 0 means no search; in stopIndex, -1 means no stop. Indexes start at 0 and count
// accepted devices, not positions in the list, so in kAll Card B is 0, Card C is 1 and Card E is
// 2.
struct EnumCase {
    const char* what;
    std::vector<Device> devices;
    long searchFor;
    long stopIndex;
    std::vector<BOOL> wantReturns;  // one per device the enumeration reached
    long wantIndex;
    long wantMonitor;
    const GUID* wantGuid;
    const char* wantDesc;
    const char* wantName;
    std::vector<long> wantIDs;
};

const std::vector<Device> kAll = {kPrimaryDriver, kCardB, kCardC, kTvOut, kNoName, kCardE};

// First row traced: the primary driver is passed over (TRUE), Card B takes index 0 but is on 0x11
// (TRUE), Card C takes index 1 and is on 0x22 (FALSE). That makes three returns, and the ID list
// holds the match as well as the devices accepted before it.
const EnumCase kEnumCases[] = {
    {"stops at the monitor searched for", kAll, 0x22, -1,
     {TRUE, TRUE, FALSE}, 1, 0x22, &kGuidC, "Card C", "\\\\.\\Display2", {0x11, 0x22}},
    {"no stop: every display device is taken", kAll, 0, -1,
     {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE}, 2, 0x44, &kGuidE, "Card E", "\\\\.\\dIsPlAy3",
     {0x11, 0x22, 0x44}},
    {"stops at the index", kAll, 0, 1,
     {TRUE, TRUE, FALSE}, 1, 0x22, &kGuidC, "Card C", "\\\\.\\Display2", {0x11, 0x22}},
    {"stops at the first index", kAll, 0, 0,
     {TRUE, FALSE}, 0, 0x11, &kGuidB, "Card B", "\\\\.\\DISPLAY1", {0x11}},
    {"monitor not among the devices", kAll, 0x99, -1,
     {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE}, 2, 0x44, &kGuidE, "Card E", "\\\\.\\dIsPlAy3",
     {0x11, 0x22, 0x44}},
    {"a monitor only the skipped devices have", kAll, 0x33, -1,
     {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE}, 2, 0x44, &kGuidE, "Card E", "\\\\.\\dIsPlAy3",
     {0x11, 0x22, 0x44}},
    {"a device on no monitor does not end an enumeration without a search",
     {kCardB, kDetached, kCardE}, 0, -1,
     {TRUE, TRUE, TRUE}, 2, 0x44, &kGuidE, "Card E", "\\\\.\\dIsPlAy3", {0x11, 0, 0x44}},
    {"no display device at all", {kPrimaryDriver, kTvOut, kNoName}, 0x11, -1,
     {TRUE, TRUE, TRUE}, -1, 0, &kGuidBefore, "before", "before", {}},
};

bool SameGuid(const GUID& inA, const GUID& inB)
{
    // A GUID is 4 + 2 + 2 + 8 bytes with no padding, so comparing raw memory compares exactly its
    // fields.
    return memcmp(&inA, &inB, sizeof(GUID)) == 0;
}

std::vector<long> Contents(const BFIntList& inList)
{
    std::vector<long> out;
    // BFIntList counts from 1, so the last element is at Count() itself.
    for (int i = 1; i <= inList.Count(); i++)
        out.push_back(inList.Fetch(i));
    return out;
}

// Calls the call-back for each device until it asks to stop, as DirectDraw does.
std::vector<BOOL> Enumerate(const std::vector<Device>& inDevices, DD_InfoBlk* ioInfo)
{
    std::vector<BOOL> returns;
    for (const Device& d : inDevices) {
        // The call-back takes non-const pointers, hence the copies. They go away after each round,
        // so the texts and GUID checked later must have been copied out by the call-back.
        GUID guid;
        if (d.guid)
            guid = *d.guid;
        std::string desc = d.desc;
        std::string name = d.name ? d.name : "";
        BOOL goOn = DirectDrawEnumProc(d.guid ? &guid : nullptr, &desc[0],
                                       d.name ? &name[0] : nullptr, ioInfo,
                                       reinterpret_cast<HMONITOR>(d.monitor));
        // Turns a non-zero answer into TRUE so that the vectors compare on meaning rather than on
        // the exact value.
        returns.push_back(goOn ? TRUE : FALSE);
        if (!goOn)
            break;
    }
    return returns;
}

// Zeroing leaves the four output pointers null until a test attaches them. The index starts at -1
// so that the first accepted device becomes 0, and -1 at the end means none was accepted.
DD_InfoBlk FreshBlock(long inSearchFor, long inStopIndex)
{
    DD_InfoBlk info;
    memset(&info, 0, sizeof(info));
    info.mDisplayIndex = -1;
    info.mStopIndex = inStopIndex;
    info.mSearchForMonitor = reinterpret_cast<HMONITOR>(inSearchFor);
    return info;
}

TEST(DirectDrawEnumProc, AcceptsSecondaryDisplayDevicesAndStopsWhenTold)
{
    for (const EnumCase& c : kEnumCases) {
        GUID guid = kGuidBefore;
        UtilStr desc("before");
        UtilStr name("before");
        // The detached-card row expects 0x11, 0, 0x44, which is order of arrival, so this list
        // must not sort.
        BFIntList ids(bf_OrderImportant);
        DD_InfoBlk info = FreshBlock(c.searchFor, c.stopIndex);
        info.mDeviceGUID = &guid;
        info.mDriverDesc = &desc;
        info.mDriverName = &name;
        info.mDisplayIDList = &ids;

        EXPECT_EQ(c.wantReturns, Enumerate(c.devices, &info)) << c.what;
        EXPECT_EQ(c.wantIndex, info.mDisplayIndex) << c.what;
        EXPECT_EQ(c.wantMonitor, static_cast<long>(reinterpret_cast<intptr_t>(info.mMonitor))) << c.what;
        EXPECT_TRUE(SameGuid(*c.wantGuid, guid)) << c.what;
        EXPECT_STREQ(c.wantDesc, desc.CStr()) << c.what;
        EXPECT_STREQ(c.wantName, name.CStr()) << c.what;
        EXPECT_EQ(c.wantIDs, Contents(ids)) << c.what;
        // What the caller asked for is never changed.
        EXPECT_EQ(c.searchFor, static_cast<long>(reinterpret_cast<intptr_t>(info.mSearchForMonitor))) << c.what;
        EXPECT_EQ(c.stopIndex, info.mStopIndex) << c.what;
    }
}

// Leaves the output pointers null; the returns, index and monitor must match those of the test
// with all outputs attached.
TEST(DirectDrawEnumProc, OutputsAreOptional)
{
    for (const EnumCase& c : kEnumCases) {
        DD_InfoBlk info = FreshBlock(c.searchFor, c.stopIndex);
        EXPECT_EQ(c.wantReturns, Enumerate(c.devices, &info)) << c.what;
        EXPECT_EQ(c.wantIndex, info.mDisplayIndex) << c.what;
        EXPECT_EQ(c.wantMonitor, static_cast<long>(reinterpret_cast<intptr_t>(info.mMonitor))) << c.what;
    }
}

// ---------------------------------------------------------------------------------
// Device names of monitors, through the process's DirectDraw.

class DeviceNameTest : public DisplayTest {};

// A failed lookup empties the name instead of leaving "junk" in it, and a null name is accepted
// too.
TEST_F(DeviceNameTest, NullMonitorHasNoName)
{
    UtilStr name("junk");
    EXPECT_FALSE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(nullptr, nullptr, &name));
    EXPECT_EQ(0, name.Length());
    EXPECT_FALSE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(nullptr, nullptr, nullptr));
}

TEST_F(DeviceNameTest, WithoutDirectDrawLoadedThereIsNoName)
{
    if (GetModuleHandleA("DDRAW"))
        GTEST_SKIP() << "an earlier test in this process loaded DirectDraw";
    UtilStr name("junk");
    // On this failure the GUID keeps its old value, whereas the name is cleared.
    GUID guid = kGuidBefore;
    EXPECT_FALSE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(PrimaryMonitor(), &guid, &name));
    EXPECT_EQ(0, name.Length());
    EXPECT_TRUE(SameGuid(kGuidBefore, guid));
    // Asking must not have loaded it either.
    EXPECT_EQ(nullptr, GetModuleHandleA("DDRAW"));
}

// Holds copies, because what DirectDraw passes to a call-back is not kept for use afterwards. The
// guid member has a value only when hasGuid is true.
struct SeenDevice {
    GUID guid;
    bool hasGuid;
    std::string name;
    HMONITOR monitor;
};

BOOL WINAPI Collect(GUID* inGuid, char*, char* inName, void* inContext, HMONITOR inMonitor)
{
    SeenDevice d;
    d.hasGuid = inGuid != nullptr;
    if (inGuid)
        d.guid = *inGuid;
    d.name = inName ? inName : "";
    d.monitor = inMonitor;
    static_cast<std::vector<SeenDevice>*>(inContext)->push_back(d);
    // Going on each time makes the record cover the whole enumeration.
    return TRUE;
}

bool NamesADisplay(const std::string& inName)
{
    std::string lower;
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char ch : inName)
        lower += static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return lower.find("display") != std::string::npos;
}

class DeviceNameWithDirectDrawTest : public DisplayTest {
protected:
    void SetUp() override
    {
        // Must come first, since it saves the table that the base TearDown puts back.
        DisplayTest::SetUp();
        mDirectDraw = LoadLibraryA("ddraw.dll");
        ASSERT_NE(nullptr, mDirectDraw);
        // What DirectDraw itself reports, to compare the answers with.
        BFDirectDrawEnumerateExAProc enumerate = reinterpret_cast<BFDirectDrawEnumerateExAProc>(
            reinterpret_cast<void*>(::GetProcAddress(mDirectDraw, "DirectDrawEnumerateExA")));
        ASSERT_NE(nullptr, enumerate);
        ASSERT_EQ(S_OK, enumerate(Collect, &mSeen, kBFDDEnumAttachedSecondaryDevices));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (mDirectDraw)
            FreeLibrary(mDirectDraw);
        DisplayTest::TearDown();
    }

    // Returns the first match, or null. The pointer leads into mSeen, so it holds only while that
    // vector is left unchanged.
    const SeenDevice* DeviceOf(HMONITOR inMonitor) const
    {
        for (const SeenDevice& d : mSeen)
            if (d.hasGuid && d.monitor == inMonitor && NamesADisplay(d.name))
                return &d;
        return nullptr;
    }

    HMODULE mDirectDraw = nullptr;
    std::vector<SeenDevice> mSeen;
};

TEST_F(DeviceNameWithDirectDrawTest, NamesThePrimaryMonitorsDevice)
{
    HMONITOR monitor = PrimaryMonitor();
    const SeenDevice* device = DeviceOf(monitor);
    ASSERT_NE(nullptr, device) << "DirectDraw lists no device on the primary monitor";
    MONITORINFOEXA info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));

    UtilStr name("junk");
    GUID guid = kGuidBefore;
    EXPECT_TRUE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(monitor, &guid, &name));
    EXPECT_STREQ(info.szDevice, name.CStr());
    EXPECT_TRUE(SameGuid(device->guid, guid));

    // Success does not depend on the caller wanting the name or the GUID.
    EXPECT_TRUE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(monitor, nullptr, nullptr));
}

TEST_F(DeviceNameWithDirectDrawTest, UnknownMonitorHasNoNameButTheLastGuidSeen)
{
    // With no monitor matching, the enumeration runs to its end and each accepted device
    // overwrites the GUID. The last device that passes the same filter therefore gives the
    // expected value.
    const SeenDevice* last = nullptr;
    for (const SeenDevice& d : mSeen)
        if (d.hasGuid && NamesADisplay(d.name))
            last = &d;
    ASSERT_NE(nullptr, last) << "DirectDraw lists no secondary display device";

    UtilStr name("junk");
    GUID guid = kGuidBefore;
    EXPECT_FALSE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(reinterpret_cast<void*>(0x777),
                                                              &guid, &name));
    EXPECT_EQ(0, name.Length());
    EXPECT_TRUE(SameGuid(last->guid, guid));
}

TEST_F(DeviceNameWithDirectDrawTest, DirectDrawWithoutTheEnumeratorHasNoName)
{
    // The library stays loaded; just the lookup of its enumerator through the platform table
    // fails.
    HideFunction("DirectDrawEnumerateExA");
    UtilStr name("junk");
    EXPECT_FALSE(BFDisplayUtils::HMonitorToDisplayNameAndGUID(PrimaryMonitor(), nullptr, &name));
    EXPECT_EQ(0, name.Length());
}

}  // namespace
