#include "BFDirectDrawEnum.h"

#include "UtilStr.h"
#include "BFIntList.h"

BOOL WINAPI DirectDrawEnumProc(GUID* lpGUID, char* lpDriverDesc, char* lpDriverName,
                               void* lpContext, HMONITOR inMonitor)
{
    DD_InfoBlk* info = static_cast<DD_InfoBlk*>(lpContext);
    if (!info || !lpGUID || !UtilStr::contains("display", -1, 0, false, lpDriverName, -1))
        return TRUE;

    info->mDisplayIndex++;
    if (info->mDeviceGUID)
        *info->mDeviceGUID = *lpGUID;
    if (info->mDriverDesc)
        info->mDriverDesc->Assign(lpDriverDesc);
    if (info->mDriverName)
        info->mDriverName->Assign(lpDriverName);
    if (info->mDisplayIDList)
        // Monitor handles carry 32 significant bits on 64-bit Windows too: the identifier is
        // the handle's low word, as everywhere in this folder.
        info->mDisplayIDList->Add(static_cast<long>(reinterpret_cast<intptr_t>(inMonitor)));
    info->mMonitor = inMonitor;

    if (info->mSearchForMonitor && info->mSearchForMonitor == inMonitor)
        return FALSE;
    if (info->mDisplayIndex == info->mStopIndex)
        return FALSE;
    return TRUE;
}
