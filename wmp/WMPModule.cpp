/*
 * Keeps the library's handle between Init and End, and a lock count changed only by interlocked
 * operations. Path reads the file name through that handle; a failed or cut result leaves an empty
 * string.
 */
#include "WMPModule.h"

HINSTANCE WMPModule::sInstance = nullptr;
volatile LONG WMPModule::sLockCount = 0;

void WMPModule::Init(HINSTANCE inInstance)
{
    sInstance = inInstance;
}

void WMPModule::End()
{
    sInstance = nullptr;
}

bool WMPModule::Path(wchar_t* outPath, DWORD inCapacity)
{
    // With no room, not even the empty string can be written.
    if (inCapacity == 0)
        return false;
    DWORD len = GetModuleFileNameW(sInstance, outPath, inCapacity);
    // A full buffer means the path was cut.
    if (len == 0 || len >= inCapacity) {
        outPath[0] = 0;
        return false;
    }
    return true;
}

void WMPModule::Lock()
{
    InterlockedIncrement(&sLockCount);
}

void WMPModule::Unlock()
{
    InterlockedDecrement(&sLockCount);
}

long WMPModule::LockCount()
{
    return sLockCount;
}
