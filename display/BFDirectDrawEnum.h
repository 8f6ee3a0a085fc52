// DirectDraw's device enumeration, used to learn a monitor's display device name and
// GUID. DirectDraw is only asked when the process has already loaded it: the display
// utilities never load it themselves. Called by BFDisplayUtils.
#pragma once

#include <windows.h>

class UtilStr;
class BFIntList;

// Context handed through DirectDrawEnumerateExA to DirectDrawEnumProc.
struct DD_InfoBlk {
    HMONITOR mMonitor;           // monitor of the last display device accepted
    HMONITOR mSearchForMonitor;  // stop once a device on this monitor is accepted; null: no such stop
    long mDisplayIndex;          // index of the last device accepted; -1 before the first
    long mStopIndex;             // stop when mDisplayIndex reaches this; -1: no such stop
    GUID* mDeviceGUID;           // when set, receives each accepted device's GUID
    UtilStr* mDriverDesc;        // when set, receives each accepted device's description
    UtilStr* mDriverName;        // when set, receives each accepted device's name ("\\.\DISPLAY1")
    BFIntList* mDisplayIDList;   // when set, each accepted device's monitor is added
};

// The enumeration call-back. Accepts secondary display devices only (a GUID and a name
// containing "display" in any case); the primary driver, which has no GUID, is skipped.
// Returns FALSE to stop the enumeration.
BOOL WINAPI DirectDrawEnumProc(GUID* lpGUID, char* lpDriverDesc, char* lpDriverName,
                               void* lpContext, HMONITOR inMonitor);

// DirectDrawEnumerateExA's signature; flag 1 includes the attached secondary devices.
typedef BOOL (WINAPI* BFDDEnumCallbackExA)(GUID*, char*, char*, void*, HMONITOR);
typedef HRESULT (WINAPI* BFDirectDrawEnumerateExAProc)(BFDDEnumCallbackExA inCallback,
                                                       void* inContext, DWORD inFlags);
const DWORD kBFDDEnumAttachedSecondaryDevices = 1;
