// The library entry point and the four exports of the COM server (ordinals 1 to 4 in
// PolarLights_WMP.def).
#include <windows.h>
#include <ole2.h>

#include "NebulonWMP.h"
#include "WMPClassFactory.h"
#include "WMPModule.h"
#include "WMPPluginNotify.h"
#include "WMPRegistration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE inInstance, DWORD inReason, LPVOID inReserved)
{
    (void) inReserved;
    if (inReason == DLL_PROCESS_ATTACH) {
        WMPModule::Init(inInstance);
        DisableThreadLibraryCalls(inInstance);
    } else if (inReason == DLL_PROCESS_DETACH) {
        WMPModule::End();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return WMPModule::LockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID inCLSID, REFIID inIID, LPVOID* outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    if (!IsEqualCLSID(inCLSID, CLSID_Nebulon_WMP))
        return CLASS_E_CLASSNOTAVAILABLE;
    return WMPClassFactory::Get().QueryInterface(inIID, outObject);
}

STDAPI DllRegisterServer()
{
    HRESULT hr = WMPRegistration::Register();
    WMPPluginNotify::Post();
    return hr;
}

STDAPI DllUnregisterServer()
{
    HRESULT hr = WMPRegistration::Unregister();
    WMPPluginNotify::Post();
    return hr;
}
