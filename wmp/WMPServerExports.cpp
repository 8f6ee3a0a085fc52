// The library entry point and the four exports of the COM server (ordinals 1 to 4 in
// PolarLights_WMP.def).
#include <windows.h>
#include <ole2.h>

#include "NebulonWMP.h"
#include "WMPClassFactory.h"
#include "WMPModule.h"
#include "WMPPluginNotify.h"
#include "WMPRegistration.h"
#include "WMPVisualHost.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE inInstance, DWORD inReason, LPVOID inReserved)
{
    if (inReason == DLL_PROCESS_ATTACH) {
        WMPModule::Init(inInstance);
        DisableThreadLibraryCalls(inInstance);
    } else if (inReason == DLL_PROCESS_DETACH) {
        // Null: FreeLibrary, not the end of the process.
        // A player that frees the library while an effects object still draws would have
        // the redraw timers call into unmapped code. The objects and the engine are left
        // alone (nothing else may be released under the loader lock).
        if (inReserved == nullptr)
            WMPVisualHost::StopAllRedrawTimers();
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
