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
        info->mDisplayIDList->Add(reinterpret_cast<long>(inMonitor));
    info->mMonitor = inMonitor;

    if (info->mSearchForMonitor && info->mSearchForMonitor == inMonitor)
        return FALSE;
    if (info->mDisplayIndex == info->mStopIndex)
        return FALSE;
    return TRUE;
}
