// Imports from neighbour_lib, which lies beside it and nowhere on the search path, and
// remembers the current directory it was loaded with.
#include <windows.h>

extern "C" __declspec(dllimport) long NeighbourValue();

static wchar_t sLoadDir[MAX_PATH];

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD inReason, LPVOID)
{
    if (inReason == DLL_PROCESS_ATTACH)
        GetCurrentDirectoryW(MAX_PATH, sLoadDir);
    return TRUE;
}

extern "C" __declspec(dllexport) long UseNeighbour()
{
    return NeighbourValue();
}

extern "C" __declspec(dllexport) const wchar_t* LoadTimeDir()
{
    return sLoadDir;
}
