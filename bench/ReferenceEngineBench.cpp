// The reference engine's cost per frame: its RenderFcn drawing into a window of each
// size, with loud sound data served from the host side of the call-back, beside what
// showing a frame alone costs there: one BitBlt of a 32-bit DIB over the whole window.
#include "Benches.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"
#include "PLSurface.h"

namespace {

const int kRepeats = 5;

// The host side: "GetS" gets a loud, moving signal, worked out before the timing as a
// player has its sound at hand, so that a frame's figure holds the engine's work and
// the copying, not the bench's sines; everything else is refused.
struct BenchHost {
    static const long kTable = 8192;   // a power of two: the signal wraps round in it
    long frame = 0;
    float wave[kTable];
    float spectrum[kTable];

    BenchHost()
    {
        for (long j = 0; j < kTable; ++j) {
            wave[j] = std::sin(j * 0.05f);
            spectrum[j] = 60.0f + 40.0f * std::sin(j * 0.1f);
        }
    }

    static long Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t)
    {
        BenchHost* host = static_cast<BenchHost*>(inRef);
        if (inCode != kBFReq_GetSoundData || inArg1 == 0)
            return kBFErrUnsupportedCode;
        BF_GetSoundData_Params* p = reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
        long n = p->waveformCapacity < 1024 ? p->waveformCapacity : 1024;
        if (p->waveform == nullptr || n < 0)
            n = 0;
        for (long i = 0; i < n; ++i)
            p->waveform[i] = p->waveformScale * host->wave[(i + host->frame * 7) & (kTable - 1)];
        p->waveformCount = n;
        long s = p->spectrumCapacity < 1024 ? p->spectrumCapacity : 1024;
        if (p->spectrum == nullptr || s < 0)
            s = 0;
        for (long i = 0; i < s; ++i)
            p->spectrum[i] = host->spectrum[(i + host->frame) & (kTable - 1)];
        p->spectrumCount = s;
        return 0;
    }

    static const long kBFErrUnsupportedCode = -55012;
};

LRESULT CALLBACK PlainProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    return DefWindowProcW(inWind, inMsg, inW, inL);
}

// What showing one frame costs with nothing drawn: the engine's own kind of picture (a
// top-down 32-bit DIB section) of the window's size blitted over its client area, with
// the window DC fetched and given back as the engine does every frame.
bool BenchBareBlit(HWND inWind, int inWidth, int inHeight, BenchFigure* outFigure)
{
    PLSurface surface;
    if (!surface.Resize(inWidth, inHeight))
        return false;
    uint32_t* pixels = surface.Bits();
    for (long i = 0; i < (long)inWidth * inHeight; ++i)
        pixels[i] = 0x000A1428 + (uint32_t)(i & 0x3F);
    *outFigure = BenchMeasure(kRepeats, 60, [&](long n) {
        for (long i = 0; i < n; ++i) {
            HDC dc = GetDC(inWind);
            surface.Present(dc, 0, 0);
            ReleaseDC(inWind, dc);
        }
    });
    return true;
}

}  // namespace

void BenchReferenceEngine(BenchTable& ioTable)
{
    HMODULE lib = LoadLibraryW(doubles::NativePath(POLAR_REFERENCE_ENGINE_DLL).c_str());
    auto getAPI = lib ? reinterpret_cast<BFGetVisualAPIProc>(
                            reinterpret_cast<void*>(GetProcAddress(lib, BF_GET_VISUAL_API_NAME)))
                      : nullptr;
    auto releaseAPI = lib ? reinterpret_cast<BFReleaseVisualAPIProc>(
                                reinterpret_cast<void*>(GetProcAddress(lib, BF_RELEASE_VISUAL_API_NAME)))
                          : nullptr;
    BFVisualAPI* api = nullptr;
    if (getAPI == nullptr || releaseAPI == nullptr || getAPI(kBFVisualAPIVersion, &api, 0) != 0 || api == nullptr) {
        ioTable.Add({"reference engine per frame", "engine could not be loaded", "", "", "", "not measured"});
        if (lib)
            FreeLibrary(lib);
        return;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarBenchEngineWindow";
    RegisterClassW(&wc);

    DWORD_PTR processMask = 0, systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    int cores = 0;
    for (DWORD_PTR m = processMask; m != 0; m &= m - 1)
        ++cores;
    const long screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);

    std::unique_ptr<BenchHost> host(new BenchHost);
    const struct { int w, h; } sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    for (const auto& size : sizes) {
        RECT frame = {0, 0, size.w, size.h};
        AdjustWindowRect(&frame, WS_POPUP, FALSE);
        HWND wind = CreateWindowExW(0, wc.lpszClassName, L"engine", WS_POPUP | WS_VISIBLE, 0, 0,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    wc.hInstance, nullptr);
        host->frame = 0;
        BFInstanceRef instance = nullptr;
        api->CreateInstanceFcn(&instance, 0, &BenchHost::Callback, host.get(), "TARG=\"BNCH\" Name=\"Benchmark\"");
        char label[128];
        std::snprintf(label, sizeof(label), "reference engine per frame at %d×%d (%d cores)", size.w, size.h, cores);
        BenchFigure blit = {0, 0};
        bool blitted = wind != nullptr && BenchBareBlit(wind, size.w, size.h, &blit);
        if (wind == nullptr || instance == nullptr || !blitted) {
            ioTable.Add({label, "no window, no instance or no DIB", "", "", "", "not measured"});
        } else {
            api->SetPortFcn(instance, wind, nullptr, kBFOutput_Window);
            BenchFigure fig = BenchMeasure(kRepeats, 60, [&](long n) {
                for (long i = 0; i < n; ++i) {
                    ++host->frame;
                    api->RenderFcn(instance, 0, kBFRender_Frame);
                }
            });
            double share = fig.median / kFrameBudgetNS;
            double ratio = fig.median / blit.median;
            std::string ratios = BenchNumber(fig.min / blit.min, 2) + "× / " + BenchNumber(ratio, 2) + "× blit; " +
                                 BenchNumber(fig.min / kFrameBudgetNS * 100, 1) + " % / " +
                                 BenchNumber(share * 100, 1) + " % of budget";
            std::string target = "—", verdict = "reported";
            if (size.w >= 1920) {
                bool fourK = size.w >= 3840;
                target = fourK ? "≤ 2× blit, ≤ 50 % of budget" : "≤ 2× blit";
                bool met = ratio <= 2.0 && (!fourK || share <= 0.5);
                verdict = met ? "met" : "missed";
            }
            // A window beyond the screen is clipped: both figures then cost less than at
            // that size.
            if (size.w > screenW || size.h > screenH) {
                char note[96];
                std::snprintf(note, sizeof(note), "not comparable: the screen is %ld×%ld", screenW, screenH);
                verdict = note;
            }
            ioTable.Add({label, BenchTimes(fig.min, fig.median),
                         "bare `BitBlt` of the window from a 32-bit DIB: " + BenchTimes(blit.min, blit.median),
                         ratios, target, verdict});
            api->StopOutputFcn(instance);
        }
        if (instance != nullptr)
            api->ReleaseInstanceFcn(instance);
        if (wind)
            DestroyWindow(wind);
    }
    releaseAPI(api);
    FreeLibrary(lib);
}
