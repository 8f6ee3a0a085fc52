/*
 * Watches a plug-in's engine by replacing the plug-in's import of GetProcAddress. When the plug-in
 * looks up the engine's get and release functions, it receives the probe's versions, which wrap
 * and unwrap the API through EngineTap. The figures and real function pointers are file-wide, so
 * one set serves the whole process.
 */
#include "EngineProbe.h"

#include <cstring>

#include "EngineTap.h"
#include "ImportPatch.h"

namespace {

typedef FARPROC(WINAPI* GetProcAddressProc)(HMODULE, LPCSTR);

EngineFigures sFigures;
GetProcAddressProc sRealGetProcAddress = nullptr;
// Set when the plug-in looks the function up, which is also how it obtains ProbeGetAPI.
BFGetVisualAPIProc sRealGetAPI = nullptr;
BFReleaseVisualAPIProc sRealReleaseAPI = nullptr;

long BF_CDECL ProbeGetAPI(long inVersion, BFVisualAPI** outAPI, intptr_t inReserved)
{
    long result = sRealGetAPI(inVersion, outAPI, inReserved);
    if (result == 0 && outAPI != nullptr && *outAPI != nullptr)
        *outAPI = EngineTap::Wrap(*outAPI);
    return result;
}

long BF_CDECL ProbeReleaseAPI(BFVisualAPI* inAPI)
{
    // The engine must get back the pointer it handed out, not the wrapper.
    return sRealReleaseAPI(EngineTap::Unwrap(inAPI));
}

FARPROC WINAPI ProbeGetProcAddress(HMODULE inModule, LPCSTR inName)
{
    FARPROC real = sRealGetProcAddress(inModule, inName);
    // A name with a zero high word is an ordinal, not a string strcmp could read.
    if (real == nullptr || HIWORD(reinterpret_cast<ULONG_PTR>(inName)) == 0)
        return real;
    if (std::strcmp(inName, BF_GET_VISUAL_API_NAME) == 0) {
        sRealGetAPI = reinterpret_cast<BFGetVisualAPIProc>(reinterpret_cast<void*>(real));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(ProbeGetAPI));
    }
    if (std::strcmp(inName, BF_RELEASE_VISUAL_API_NAME) == 0) {
        sRealReleaseAPI = reinterpret_cast<BFReleaseVisualAPIProc>(reinterpret_cast<void*>(real));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(ProbeReleaseAPI));
    }
    return real;
}

}  // namespace

bool EngineProbe::Attach(HMODULE inPlugin)
{
    Reset();
    void* previous = FakeSwapImport(inPlugin, "kernel32.dll", "GetProcAddress",
                                    reinterpret_cast<void*>(ProbeGetProcAddress));
    if (previous == nullptr)
        return false;
    sRealGetProcAddress = reinterpret_cast<GetProcAddressProc>(previous);
    return true;
}

const EngineFigures& EngineProbe::Figures()
{
    return sFigures;
}

void EngineProbe::Reset()
{
    EngineTap::Clear(&sFigures);
    EngineTap::TakeInto(&sFigures);
}
