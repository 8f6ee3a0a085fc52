/*
 * Acts as the player for the benchmarks: it loads a plug-in DLL by path, gets its effects object
 * from the class factory and feeds it level blocks. Open must succeed before Play or
 * CatchRedrawTimer, which use the object and the window unchecked. The plug-in's redraws arrive as
 * timer messages, so Play pumps the queue between calls, while CatchRedrawTimer hands one such
 * message to the caller. Close undoes whatever Open got done, so it works after a failed Open and
 * when called twice.
 */
#include "WMPPlayer.h"

#include <cstring>

#include "DoubleLibrary.h"
#include "NebulonWMP.h"
#include "WMPPublishedIDs.h"

namespace {

LRESULT CALLBACK PlainProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    return DefWindowProcW(inWind, inMsg, inW, inL);
}

}  // namespace

void FillTimedLevel(TimedLevel& outLevels, int inPhase)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i) {
            // The remainder is 0 to 219, so the bytes lie between 18 and 237. The second channel
            // runs 9 ahead of the first.
            outLevels.waveform[ch][i] = (unsigned char)(128 + ((i * 5 + inPhase + ch * 9) % 220) - 110);
            outLevels.frequency[ch][i] = (unsigned char)(255 - (i + inPhase) % 256);
        }
    outLevels.state = 1;
    outLevels.timeStamp = inPhase;
}

bool WMPPlayer::Open(const char* inDll, int inWidth, int inHeight)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBenchPlayer";
    RegisterClassW(&wc);
    mWind = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, inWidth,
                            inHeight, nullptr, nullptr, wc.hInstance, nullptr);
    mLib = LoadLibraryW(doubles::NativePath(inDll).c_str());
    if (mWind == nullptr || mLib == nullptr)
        return false;
    auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(mLib, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (getClassObject == nullptr ||
        getClassObject(CLSID_Nebulon_WMP, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
        return false;
    HRESULT hr = factory->CreateInstance(nullptr, kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&mEffects));
    factory->Release();
    if (hr != S_OK)
        return false;
    // Set before SetCore, so the plug-in finds the core playing from its first question.
    mCore.SetPlaying(true);
    mEffects->SetCore(&mCore);
    mEffects->Create(mWind);
    return true;
}

void WMPPlayer::Close()
{
    // The order matters: the object's code lives in the DLL and it was given this window, so it
    // goes first and the library last.
    if (mEffects != nullptr) {
        mEffects->Destroy();
        mEffects->SetCore(nullptr);
        mEffects->Release();
        mEffects = nullptr;
    }
    if (mWind != nullptr) {
        DestroyWindow(mWind);
        mWind = nullptr;
    }
    if (mLib != nullptr) {
        FreeLibrary(mLib);
        mLib = nullptr;
    }
}

void WMPPlayer::Play(const TimedLevel& inLevels, DWORD inMS)
{
    DWORD start = GetTickCount();
    // Renders at least once, even for 0 ms.
    do {
        mEffects->RenderWindowed(const_cast<TimedLevel*>(&inLevels), FALSE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(1);
    } while (GetTickCount() - start < inMS);
}

bool WMPPlayer::CatchRedrawTimer(MSG* outTick)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000) {
        // A non-zero lParam means the timer has its own procedure. Other timer messages of the
        // window are taken off the queue and dropped.
        if (PeekMessageW(outTick, mWind, WM_TIMER, WM_TIMER, PM_REMOVE) && outTick->lParam != 0)
            return true;
        Sleep(1);
    }
    return false;
}
