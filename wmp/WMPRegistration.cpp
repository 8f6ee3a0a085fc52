#include "WMPRegistration.h"

#include <ole2.h>
#include <oleauto.h>

#include "NebulonWMP.h"
#include "WMPModule.h"
#include "WMPRegistrar.h"

namespace {

const wchar_t kDescription[] = L"Polar Lights for Windows Media Player";
const wchar_t kThreading[] = L"Apartment";
const DWORD kMaxPath = 1024;

// COM for the registration's duration, when the caller (regsvr32, an installer) has not
// set it up already; a thread that runs another apartment model is used as it is.
class ScopedCOM {
public:
    ScopedCOM() : mInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ScopedCOM()
    {
        if (mInitialized)
            CoUninitialize();
    }

private:
    bool mInitialized;
};

// The script takes every replacement inside single quotes, where a quote ends the text
// unless it is doubled: a folder name such as O'Brien's would otherwise be read as script
// and could add keys of its own choosing. False when the quoted text does not fit.
bool QuoteForScript(const wchar_t* inText, wchar_t* outQuoted, size_t inCapacity)
{
    size_t n = 0;
    for (const wchar_t* c = inText; *c != 0; ++c) {
        const size_t need = *c == L'\'' ? 2 : 1;
        if (n + need >= inCapacity)
            return false;
        outQuoted[n++] = *c;
        if (need == 2)
            outQuoted[n++] = L'\'';
    }
    outQuoted[n] = 0;
    return true;
}

}  // namespace

HRESULT WMPRegistration::Register()
{
    ScopedCOM com;
    HRESULT hr = RunScript(true);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLibrary();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT WMPRegistration::Unregister()
{
    ScopedCOM com;
    HRESULT hr = RunScript(false);
    if (FAILED(hr))
        return hr;
    hr = UnregisterTypeLibrary();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT WMPRegistration::RunScript(bool inRegister)
{
    wchar_t module[kMaxPath];
    if (!WMPModule::Path(module, kMaxPath))
        return E_FAIL;
    // Registry form: braces, upper-case hexadecimal.
    wchar_t clsid[40];
    wchar_t libid[40];
    if (StringFromGUID2(CLSID_Nebulon_WMP, clsid, 40) == 0 ||
        StringFromGUID2(LIBID_NEBULON_WMPLib, libid, 40) == 0)
        return E_FAIL;

    IRegistrar* registrar = nullptr;
    HRESULT hr = CoCreateInstance(kCLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, kIID_IRegistrar,
                                  reinterpret_cast<void**>(&registrar));
    if (FAILED(hr))
        return hr;
    if (registrar == nullptr)
        return E_FAIL;

    const struct {
        const wchar_t* key;
        const wchar_t* item;
    } replacements[] = {
        {L"CLSID", clsid},
        {L"LIBID", libid},
        {L"DESCRIPTION", kDescription},
        {L"THREADING", kThreading},
        {L"MODULE", module},
    };
    // Room for a path of quotes only, each doubled, and the terminator.
    wchar_t quoted[2 * kMaxPath + 1];
    for (const auto& r : replacements) {
        if (!QuoteForScript(r.item, quoted, sizeof(quoted) / sizeof(quoted[0]))) {
            hr = E_FAIL;
            break;
        }
        hr = registrar->AddReplacement(r.key, quoted);
        if (FAILED(hr))
            break;
    }
    if (SUCCEEDED(hr)) {
        if (inRegister)
            hr = registrar->ResourceRegister(module, kScriptResourceID, L"REGISTRY");
        else
            hr = registrar->ResourceUnregister(module, kScriptResourceID, L"REGISTRY");
    }
    registrar->Release();
    return hr;
}

HRESULT WMPRegistration::RegisterTypeLibrary()
{
    wchar_t module[kMaxPath];
    if (!WMPModule::Path(module, kMaxPath))
        return E_FAIL;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLibEx(module, REGKIND_NONE, &lib);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(lib, module, nullptr);
    lib->Release();
    return hr;
}

HRESULT WMPRegistration::UnregisterTypeLibrary()
{
    wchar_t module[kMaxPath];
    if (!WMPModule::Path(module, kMaxPath))
        return E_FAIL;
    // The identity, version, locale and system kind as the embedded library states them.
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLibEx(module, REGKIND_NONE, &lib);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                               attr->syskind);
        lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
    return hr;
}
