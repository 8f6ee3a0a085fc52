/*
 * Finds USER32's multi-monitor functions at run time and answers for a single display where they
 * are missing. The first call to InitMultipleMonitorStubs does the lookup and later calls reuse
 * its outcome. xGetMonitorInfo then either forwards to the real function or builds the primary
 * display's record from system metrics.
 */
#include "BFMultiMon.h"

#include "BFDisplayCalls.h"

// The fallback writes these records by the sizes Windows publishes.
static_assert(sizeof(MONITORINFO) == 40, "MONITORINFO layout");
static_assert(sizeof(MONITORINFOEXA) == 72, "MONITORINFOEXA layout");

BFMonitorFromWindowProc g_pfnMonitorFromWindow = nullptr;
BFMonitorFromPointProc g_pfnMonitorFromPoint = nullptr;
BFGetMonitorInfoProc g_pfnGetMonitorInfo = nullptr;
bool g_fMultiMonInitDone = false;

int InitMultipleMonitorStubs()
{
    if (g_fMultiMonInitDone)
        return g_pfnGetMonitorInfo != nullptr;

    g_pfnMonitorFromWindow = nullptr;
    g_pfnMonitorFromPoint = nullptr;
    g_pfnGetMonitorInfo = nullptr;
    // Set before the lookups, so a failure is remembered too and later calls return 0 without
    // searching again. Replacing mGetProcAddress afterwards has no effect here until this flag is
    // cleared.
    g_fMultiMonInitDone = true;

    HMODULE user32 = GetModuleHandleA("USER32");
    if (!user32)
        return 0;

    // All seven must be there: a USER32 with only some of them is treated as having none.
    FARPROC (WINAPI* lookUp)(HMODULE, LPCSTR) = gBFDisplayCalls.mGetProcAddress;
    FARPROC getSystemMetrics = lookUp(user32, "GetSystemMetrics");
    FARPROC monitorFromWindow = lookUp(user32, "MonitorFromWindow");
    FARPROC monitorFromRect = lookUp(user32, "MonitorFromRect");
    FARPROC monitorFromPoint = lookUp(user32, "MonitorFromPoint");
    FARPROC enumDisplayMonitors = lookUp(user32, "EnumDisplayMonitors");
    FARPROC getMonitorInfo = lookUp(user32, "GetMonitorInfoA");
    FARPROC enumDisplayDevices = lookUp(user32, "EnumDisplayDevicesA");
    if (!getSystemMetrics || !monitorFromWindow || !monitorFromRect || !monitorFromPoint ||
        !enumDisplayMonitors || !getMonitorInfo || !enumDisplayDevices)
        return 0;

    // Stored only after every lookup succeeded, so the three pointers are all set or all null and
    // testing g_pfnGetMonitorInfo alone is enough.
    g_pfnMonitorFromWindow = reinterpret_cast<BFMonitorFromWindowProc>(reinterpret_cast<void*>(monitorFromWindow));
    g_pfnMonitorFromPoint = reinterpret_cast<BFMonitorFromPointProc>(reinterpret_cast<void*>(monitorFromPoint));
    g_pfnGetMonitorInfo = reinterpret_cast<BFGetMonitorInfoProc>(reinterpret_cast<void*>(getMonitorInfo));
    return 1;
}

int xGetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpMonitorInfo)
{
    if (InitMultipleMonitorStubs())
        return g_pfnGetMonitorInfo(hMonitor, lpMonitorInfo) ? 1 : 0;

    RECT workArea;
    // Here only the primary identifier names a display; another handle or too small a record
    // returns 0 with the record untouched.
    if (hMonitor != reinterpret_cast<HMONITOR>(kBFPrimaryDisplayID) || !lpMonitorInfo ||
        lpMonitorInfo->cbSize < sizeof(MONITORINFO) ||
        !SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0))
        return 0;

    lpMonitorInfo->rcMonitor.left = 0;
    lpMonitorInfo->rcMonitor.top = 0;
    lpMonitorInfo->rcMonitor.right = GetSystemMetrics(SM_CXSCREEN);
    lpMonitorInfo->rcMonitor.bottom = GetSystemMetrics(SM_CYSCREEN);
    lpMonitorInfo->rcWork = workArea;
    lpMonitorInfo->dwFlags = MONITORINFOF_PRIMARY;
    // A plain 40-byte MONITORINFO has no room for a name; a cbSize of 72 or more shows that
    // szDevice is there.
    if (lpMonitorInfo->cbSize >= sizeof(MONITORINFOEXA))
        lstrcpyA(reinterpret_cast<MONITORINFOEXA*>(lpMonitorInfo)->szDevice, "DISPLAY");
    return 1;
}
