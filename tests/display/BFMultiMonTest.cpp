/*
 * Checks the lookup of the multi-monitor functions in USER32 and the monitor query built on it.
 * The lookup is all or nothing and its outcome is remembered, so tests reset it to try another
 * situation. With the functions present the query goes to Windows; without them it fills the
 * record itself, for one fixed identifier.
 */
#include "BFMultiMon.h"

#include "DisplayTestSupport.h"

namespace {

class MultiMonTest : public DisplayTest {};

const char* const kMultiMonFunctions[] = {
    "GetSystemMetrics", "MonitorFromWindow", "MonitorFromRect", "MonitorFromPoint",
    "EnumDisplayMonitors", "GetMonitorInfoA", "EnumDisplayDevicesA",
};

// Bypasses the platform table to get the real address for comparison.
FARPROC User32(const char* inName)
{
    return ::GetProcAddress(GetModuleHandleA("USER32"), inName);
}

TEST_F(MultiMonTest, FindsTheFunctionsOfUser32)
{
    EXPECT_EQ(1, InitMultipleMonitorStubs());
    EXPECT_TRUE(g_fMultiMonInitDone);
    // The casts to void* bring differently typed function pointers to one comparable type.
    EXPECT_EQ(reinterpret_cast<void*>(User32("MonitorFromWindow")),
              reinterpret_cast<void*>(g_pfnMonitorFromWindow));
    EXPECT_EQ(reinterpret_cast<void*>(User32("MonitorFromPoint")),
              reinterpret_cast<void*>(g_pfnMonitorFromPoint));
    EXPECT_EQ(reinterpret_cast<void*>(User32("GetMonitorInfoA")),
              reinterpret_cast<void*>(g_pfnGetMonitorInfo));
}

TEST_F(MultiMonTest, AnyOneMissingFunctionMeansNone)
{
    for (const char* name : kMultiMonFunctions) {
        // Also clears the remembered result; otherwise the first failure would answer for all
        // later names. The null checks below cover functions that were found before the missing
        // one.
        HideFunction(name);
        EXPECT_EQ(0, InitMultipleMonitorStubs()) << name;
        EXPECT_TRUE(g_fMultiMonInitDone) << name;
        EXPECT_EQ(nullptr, g_pfnMonitorFromWindow) << name;
        EXPECT_EQ(nullptr, g_pfnMonitorFromPoint) << name;
        EXPECT_EQ(nullptr, g_pfnGetMonitorInfo) << name;
    }
}

TEST_F(MultiMonTest, LooksUpOnlyOnce)
{
    HideFunction("GetMonitorInfoA");
    EXPECT_EQ(0, InitMultipleMonitorStubs());
    int lookups = sLookups;
    EXPECT_GT(lookups, 0);

    // The answer stays the first one even though USER32 would now have everything.
    sHiddenName = nullptr;
    // The hidden name was cleared directly because HideFunction would also have reset the flag and
    // caused a new lookup.
    EXPECT_EQ(0, InitMultipleMonitorStubs());
    EXPECT_EQ(0, InitMultipleMonitorStubs());
    EXPECT_EQ(lookups, sLookups);
    EXPECT_EQ(nullptr, g_pfnGetMonitorInfo);
}

TEST_F(MultiMonTest, WithTheFunctionsAsksWindows)
{
    MONITORINFOEXA info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    ASSERT_NE(0, xGetMonitorInfo(PrimaryMonitor(), &info));
    // Windows puts the primary monitor's top left corner at the origin, so right and bottom equal
    // its size.
    EXPECT_EQ(0, info.rcMonitor.left);
    EXPECT_EQ(0, info.rcMonitor.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), info.rcMonitor.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), info.rcMonitor.bottom);
    EXPECT_EQ(static_cast<DWORD>(MONITORINFOF_PRIMARY), info.dwFlags);

    // The stand-in identifier means nothing to Windows itself.
    info.cbSize = sizeof(info);
    EXPECT_EQ(0, xGetMonitorInfo(reinterpret_cast<HMONITOR>(kBFPrimaryDisplayID), &info));
}

// The sizes follow the Windows records: 40 bytes for MONITORINFO and 72 for MONITORINFOEXA, which
// adds a 32-byte device name. At 39 the call fails, from 40 it fills the plain part, and at 72 or
// 100 it adds the name.
struct FallbackCase {
    const char* what;
    long monitor;
    DWORD cbSize;
    int want;
    bool wantDevice;
};

const FallbackCase kFallback[] = {
    {"extended record", kBFPrimaryDisplayID, 72, 1, true},
    {"larger record", kBFPrimaryDisplayID, 100, 1, true},
    {"plain record", kBFPrimaryDisplayID, 40, 1, false},
    {"record too small", kBFPrimaryDisplayID, 39, 0, false},
    {"no size", kBFPrimaryDisplayID, 0, 0, false},
    {"a real monitor handle", 1, 72, 0, false},
    {"null monitor", 0, 72, 0, false},
};

TEST_F(MultiMonTest, WithoutTheFunctionsOnlyTheFixedIdentifierIsKnown)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const long screenW = GetSystemMetrics(SM_CXSCREEN);
    const long screenH = GetSystemMetrics(SM_CYSCREEN);

    for (const FallbackCase& c : kFallback) {
        HideFunction("MonitorFromRect");
        // Room past any record size used, filled with a marker to see what is written.
        union {
            MONITORINFOEXA info;
            unsigned char bytes[128];
        } buf;
        memset(&buf, 0x5A, sizeof(buf));
        buf.info.cbSize = c.cbSize;

        EXPECT_EQ(c.want, xGetMonitorInfo(reinterpret_cast<HMONITOR>(c.monitor), &buf.info))
            << c.what;
        if (c.want) {
            EXPECT_EQ(0, buf.info.rcMonitor.left) << c.what;
            EXPECT_EQ(0, buf.info.rcMonitor.top) << c.what;
            EXPECT_EQ(screenW, buf.info.rcMonitor.right) << c.what;
            EXPECT_EQ(screenH, buf.info.rcMonitor.bottom) << c.what;
            EXPECT_EQ(work.left, buf.info.rcWork.left) << c.what;
            EXPECT_EQ(work.top, buf.info.rcWork.top) << c.what;
            EXPECT_EQ(work.right, buf.info.rcWork.right) << c.what;
            EXPECT_EQ(work.bottom, buf.info.rcWork.bottom) << c.what;
            EXPECT_EQ(1u, buf.info.dwFlags) << c.what;
        } else {
            // Skips cbSize, which the test set itself; a refused call must leave the rest
            // untouched.
            for (size_t i = sizeof(DWORD); i < sizeof(buf.bytes); i++)
                ASSERT_EQ(0x5A, buf.bytes[i]) << c.what << ": byte " << i << " written";
        }
        if (c.wantDevice) {
            EXPECT_STREQ("DISPLAY", buf.info.szDevice) << c.what;
        } else {
            // Byte 40 is where the device name begins, so a plain record must not be written past
            // its end.
            for (size_t i = 40; i < sizeof(buf.bytes); i++)
                ASSERT_EQ(0x5A, buf.bytes[i]) << c.what << ": byte " << i << " written";
        }
        EXPECT_EQ(c.cbSize, buf.info.cbSize) << c.what;
    }
}

TEST_F(MultiMonTest, WithoutTheFunctionsANullRecordFails)
{
    HideFunction("EnumDisplayDevicesA");
    // The identifier is the valid one here, so the null record alone causes the failure.
    EXPECT_EQ(0, xGetMonitorInfo(reinterpret_cast<HMONITOR>(kBFPrimaryDisplayID), nullptr));
}

}  // namespace
