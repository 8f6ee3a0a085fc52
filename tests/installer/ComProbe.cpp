// installer_com_probe CLSID [--render]: creates the class the way Media Player does (from
// its registration, in process, apartment-threaded), asks it for the player's effects
// interfaces and prints which module served it. With --render it also hands the object a
// device context to draw on, which makes it find and load the installed engine, and prints
// where the engine was loaded from. Exit 0 when all of that worked.
#include <windows.h>
#include <objbase.h>
#include <stdio.h>
#include <string.h>

#include "WMPInterfaces.h"
#include "WMPPublishedIDs.h"

namespace {

bool Ask(IUnknown* inObject, const IID& inIID, const char* inName)
{
    IUnknown* face = nullptr;
    HRESULT hr = inObject->QueryInterface(inIID, reinterpret_cast<void**>(&face));
    if (FAILED(hr) || face == nullptr) {
        printf("%s: 0x%08lx\n", inName, static_cast<unsigned long>(hr));
        return false;
    }
    printf("%s: yes\n", inName);
    face->Release();
    return true;
}

// The module that holds the object's table of methods: the DLL the registration named.
void PrintServingModule(IUnknown* inObject)
{
    void* table = *reinterpret_cast<void**>(inObject);
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH] = {0};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(table), &module) &&
        GetModuleFileNameW(module, path, MAX_PATH) > 0)
        printf("module: %ls\n", path);
    else
        printf("module: unknown\n");
}

// One windowless frame into a small bitmap, as the player's Render does; the object loads
// the engine for it and keeps it while it lives.
bool RenderOnce(IUnknown* inObject)
{
    IWMPEffects* effects = nullptr;
    if (FAILED(inObject->QueryInterface(kWMPIID_IWMPEffects, reinterpret_cast<void**>(&effects))))
        return false;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
    HGDIOBJ old = SelectObject(dc, bitmap);
    static TimedLevel levels;
    memset(levels.waveform, 128, sizeof(levels.waveform));
    RECT rect = {0, 0, 64, 48};
    HRESULT hr = effects->Render(&levels, dc, &rect);
    printf("render: 0x%08lx\n", static_cast<unsigned long>(hr));

    HMODULE engine = GetModuleHandleW(L"PolarLightsReference.dll");
    wchar_t path[MAX_PATH] = {0};
    if (engine != nullptr && GetModuleFileNameW(engine, path, MAX_PATH) > 0)
        printf("engine: %ls\n", path);
    else
        printf("engine: not loaded\n");

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    effects->Release();
    return SUCCEEDED(hr) && engine != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    bool render = argc == 3 && strcmp(argv[2], "--render") == 0;
    if (argc != 2 && !render) {
        fprintf(stderr, "usage: installer_com_probe {CLSID} [--render]\n");
        return 2;
    }
    wchar_t text[64] = {0};
    CLSID clsid;
    if (MultiByteToWideChar(CP_ACP, 0, argv[1], -1, text, 64) == 0 || FAILED(CLSIDFromString(text, &clsid))) {
        fprintf(stderr, "not a class identifier: %s\n", argv[1]);
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object));
    bool ok = SUCCEEDED(hr) && object != nullptr;
    printf("created: %s\n", ok ? "yes" : "no");
    if (!ok) {
        printf("hr: 0x%08lx\n", static_cast<unsigned long>(hr));
    } else {
        PrintServingModule(object);
        ok = Ask(object, kWMPIID_IWMPEffects, "IWMPEffects") & Ask(object, kWMPIID_IWMPEffects2, "IWMPEffects2");
        if (ok && render)
            ok = RenderOnce(object);
        object->Release();
    }
    CoUninitialize();
    return ok ? 0 : 1;
}
