// Registration of the COM server (DllRegisterServer, DllUnregisterServer): the
// registration script of resource REGISTRY 104 run through the system's registrar with
// the server's replacements, then the embedded type library. Each step's HRESULT stops
// the sequence at the first failure.
#pragma once

#include <windows.h>

class WMPRegistration {
public:
    static HRESULT Register();
    static HRESULT Unregister();

    static constexpr UINT kScriptResourceID = 104;

private:
    static HRESULT RunScript(bool inRegister);
    static HRESULT RegisterTypeLibrary();
    static HRESULT UnregisterTypeLibrary();
};
