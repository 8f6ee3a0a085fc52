/*
 * Maps windows to displays, and displays to sizes, device names and mode lists. A display travels
 * between calls as a long made from its monitor handle and is turned back into a handle before
 * Windows is asked about it. Listing modes first needs a device name, which comes from
 * DirectDraw's enumeration; without one, a fixed set of devices is tried.
 */
#include "BFDisplayUtils.h"

#include <stdint.h>

#include "BFDirectDrawEnum.h"
#include "BFIntList.h"
#include "BFDisplayCalls.h"
#include "BFMultiMon.h"
#include "BFWindUtils.h"
#include "UtilStr.h"

// The mode record is passed with the size Windows publishes for it.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA layout");

static long MonitorToDisplayID(HMONITOR inMonitor)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(inMonitor));
}

static HMONITOR DisplayIDToMonitor(long inDispID)
{
    // Sign-extends on 64-bit Windows, so 0x80000001 becomes 0xFFFFFFFF80000001. Handles are
    // sign-extended 32-bit values there, so the round trip gives the same handle back.
    return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(inDispID));
}

// A driver may write its own sizes back into the record, so they are set before every call.
static BOOL EnumMode(const char* inDevice, DWORD inModeNum, DEVMODEA* ioMode)
{
    ioMode->dmSize = sizeof(DEVMODEA);
    ioMode->dmDriverExtra = 0;
    return gBFDisplayCalls.mEnumDisplaySettingsA(inDevice, inModeNum, ioMode);
}

// 24-bit modes count as 32-bit ones.
static long DepthOf(long inBitsPerPel)
{
    return inBitsPerPel == 24 ? 32 : inBitsPerPel;
}

static void AddDeviceModes(const char* inDevice, long inBitDepth, BFIntList* ioResList)
{
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof(mode));
    for (DWORD n = 0; EnumMode(inDevice, n, &mode); n++) {
        if (DepthOf(static_cast<long>(mode.dmBitsPerPel)) != inBitDepth)
            continue;
        // 1920 x 1080 packs to 0x07800438, so ascending order sorts by width, then by height. A
        // size can recur at several refresh rates; FindIndexOf giving 0 means it is not listed
        // yet.
        long res = static_cast<long>((mode.dmPelsWidth << 16) | mode.dmPelsHeight);
        if (!ioResList->FindIndexOf(res))
            ioResList->Add(res);
    }
}

long BFDisplayUtils::GetDisplayID_Wind(HWND inWind)
{
    // Must run before either g_pfn pointer below is used, since it fills them in; they stay null
    // when it returns 0.
    bool multiMon = InitMultipleMonitorStubs() != 0;
    BFRect r;
    if (BFWindUtils::GetWindowRect(inWind, &r)) {
        if (!multiMon)
            return kBFPrimaryDisplayID;
        POINT centre;
        centre.x = (r.left + r.right) / 2;  // truncates toward zero, also left of the origin
        centre.y = (r.top + r.bottom) / 2;
        return MonitorToDisplayID(g_pfnMonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST));
    }
    if (!multiMon)
        return kBFPrimaryDisplayID;
    return MonitorToDisplayID(g_pfnMonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY));
}

bool BFDisplayUtils::GetDisplayResolution(long inDispID, BFPoint* outSize)
{
    if (!outSize)
        return false;
    outSize->h = 0;
    outSize->v = 0;

    MONITORINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    if (!xGetMonitorInfo(DisplayIDToMonitor(inDispID), &info))
        return false;

    outSize->h = info.rcMonitor.right - info.rcMonitor.left;
    outSize->v = info.rcMonitor.bottom - info.rcMonitor.top;
    return true;
}

bool BFDisplayUtils::HMonitorToDisplayNameAndGUID(void* inMonitor, GUID* outID, UtilStr* outName)
{
    DD_InfoBlk info;
    ZeroMemory(&info, sizeof(info));
    info.mDisplayIndex = -1;
    // The call-back raises the index from -1 before comparing it, so this value is never met and
    // only a monitor match stops the enumeration.
    info.mStopIndex = -1;
    info.mSearchForMonitor = static_cast<HMONITOR>(inMonitor);
    info.mDeviceGUID = outID;
    info.mDriverName = outName;

    bool found = false;
    // A null monitor skips the search; otherwise it would equal an untouched mMonitor and count as
    // found.
    HMODULE ddraw = inMonitor ? GetModuleHandleA("DDRAW") : nullptr;
    if (ddraw) {
        FARPROC proc = gBFDisplayCalls.mGetProcAddress(ddraw, "DirectDrawEnumerateExA");
        if (proc) {
            BFDirectDrawEnumerateExAProc enumerate =
                reinterpret_cast<BFDirectDrawEnumerateExAProc>(reinterpret_cast<void*>(proc));
            enumerate(DirectDrawEnumProc, &info, kBFDDEnumAttachedSecondaryDevices);
            // mMonitor holds the last accepted device's monitor, so the two are equal only if the
            // enumeration stopped on a match.
            found = info.mMonitor == info.mSearchForMonitor;
        }
    }

    if (!found && outName)
        outName->Clear(0);
    return found;
}

void BFDisplayUtils::DetectDisplayModes(long inDispID, int inBitDepth, BFIntList* outResList)
{
    if (!outResList)
        return;
    outResList->RemoveAll();
    outResList->SetListOrdering(bf_Sorted);

    long depth = DepthOf(inBitDepth);

    UtilStr name;
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof(mode));
    // Reading mode 0 proves that EnumDisplaySettingsA accepts the name before the fallback below
    // is passed over.
    if (HMonitorToDisplayNameAndGUID(DisplayIDToMonitor(inDispID), nullptr, &name) &&
        EnumMode(name.CStr(), 0, &mode)) {
        AddDeviceModes(name.CStr(), depth, outResList);
        return;
    }

    // No device name for this display: gather the default device and the usual names.
    AddDeviceModes(nullptr, depth, outResList);
    for (int i = 1; i <= 3; i++) {
        UtilStr device("display");
        device.AppendInt(i);
        AddDeviceModes(device.CStr(), depth, outResList);
    }
}
