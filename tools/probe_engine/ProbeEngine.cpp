// ProbeEngine.dll: the engine a stand-in run installs when the plug-in is to run its
// engine through the bridge. It runs the engine its figures record names (a library beside
// it) and hands out that engine's table through the tap, so that what the engine gets is
// noted in the record the stand-in reads (EngineFiguresSection.h). It changes no call and
// no answer. Without a record it has no engine to run and answers kBFErrNotAvailable.
#include <windows.h>

#include <string>

#include "BFError.h"
#include "BFVisualAPI.h"
#include "EngineFiguresSection.h"
#include "EngineTap.h"

#define PROBE_EXPORT extern "C" __declspec(dllexport)

namespace {

HMODULE sSelf = nullptr;
HMODULE sEngine = nullptr;
BFGetVisualAPIProc sGetAPI = nullptr;
BFReleaseVisualAPIProc sReleaseAPI = nullptr;
EngineFiguresSection sSection;
long sTablesOut = 0;

void UnloadEngine()
{
    if (sEngine != nullptr)
        FreeLibrary(sEngine);
    sEngine = nullptr;
    sGetAPI = nullptr;
    sReleaseAPI = nullptr;
    EngineTap::TakeInto(nullptr);
    sSection.Close();
}

// The engine the record names, from this library's folder.
bool LoadEngine()
{
    if (sEngine != nullptr)
        return true;
    std::wstring file;
    if (!sSection.OpenNamedInEnvironment() || !sSection.EngineFile(&file)) {
        sSection.Close();
        return false;
    }
    wchar_t self[MAX_PATH];
    DWORD len = GetModuleFileNameW(sSelf, self, MAX_PATH);
    std::wstring path(self, len > 0 && len < MAX_PATH ? len : 0);
    size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) {
        sSection.Close();
        return false;
    }
    path = path.substr(0, slash + 1) + file;
    sEngine = LoadLibraryW(path.c_str());
    if (sEngine != nullptr) {
        sGetAPI = reinterpret_cast<BFGetVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(sEngine, BF_GET_VISUAL_API_NAME)));
        sReleaseAPI = reinterpret_cast<BFReleaseVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(sEngine, BF_RELEASE_VISUAL_API_NAME)));
    }
    if (sGetAPI == nullptr || sReleaseAPI == nullptr) {
        UnloadEngine();
        return false;
    }
    sSection.NoteProbeProcess();
    EngineTap::TakeInto(sSection.Figures());
    return true;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE inInstance, DWORD inReason, LPVOID)
{
    if (inReason == DLL_PROCESS_ATTACH)
        sSelf = inInstance;
    return TRUE;
}

PROBE_EXPORT long GetBFVisualAPI(long inVersion, BFVisualAPI** outAPI, intptr_t inReserved)
{
    if (!LoadEngine()) {
        if (outAPI != nullptr)
            *outAPI = nullptr;
        return kBFErrNotAvailable;
    }
    long result = sGetAPI(inVersion, outAPI, inReserved);
    if (result == 0 && outAPI != nullptr && *outAPI != nullptr) {
        *outAPI = EngineTap::Wrap(*outAPI);
        ++sTablesOut;
    } else if (sTablesOut == 0) {
        UnloadEngine();
    }
    return result;
}

PROBE_EXPORT long ReleaseBFVisualAPI(BFVisualAPI* inAPI)
{
    if (sReleaseAPI == nullptr)
        return kBFErrBadParam;
    long result = sReleaseAPI(EngineTap::Unwrap(inAPI));
    // The last table back: the engine has nothing of ours left to call.
    if (--sTablesOut <= 0) {
        sTablesOut = 0;
        UnloadEngine();
    }
    return result;
}
