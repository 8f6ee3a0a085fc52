// The reference engine's cost per frame: its RenderFcn drawing into a window of each
// size, with loud sound data served from the host side of the call-back.
#include "Benches.h"

#include <cmath>
#include <cstdio>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

namespace {

const int kRepeats = 5;

// The host side: "GetS" gets a loud, moving signal; everything else is refused.
struct BenchHost {
    long frame = 0;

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
            p->waveform[i] = p->waveformScale * std::sin((i + host->frame * 7) * 0.05f);
        p->waveformCount = n;
        long s = p->spectrumCapacity < 1024 ? p->spectrumCapacity : 1024;
        if (p->spectrum == nullptr || s < 0)
            s = 0;
        for (long i = 0; i < s; ++i)
            p->spectrum[i] = 60.0f + 40.0f * std::sin((i + host->frame) * 0.1f);
        p->spectrumCount = s;
        return 0;
    }

    static const long kBFErrUnsupportedCode = -55012;
};

LRESULT CALLBACK PlainProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    return DefWindowProcW(inWind, inMsg, inW, inL);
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

    const struct { int w, h; } sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        RECT frame = {0, 0, size.w, size.h};
        AdjustWindowRect(&frame, WS_POPUP, FALSE);
        HWND wind = CreateWindowExW(0, wc.lpszClassName, L"engine", WS_POPUP | WS_VISIBLE, 0, 0,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    wc.hInstance, nullptr);
        BenchHost host;
        BFInstanceRef instance = nullptr;
        api->CreateInstanceFcn(&instance, 0, &BenchHost::Callback, &host, "TARG=\"BNCH\" Name=\"Benchmark\"");
        char label[96];
        std::snprintf(label, sizeof(label), "reference engine per frame at %d×%d", size.w, size.h);
        if (wind == nullptr || instance == nullptr) {
            ioTable.Add({label, "no window or no instance", "", "", "", "not measured"});
        } else {
            api->SetPortFcn(instance, wind, nullptr, kBFOutput_Window);
            BenchFigure fig = BenchMeasure(kRepeats, 60, [&](long n) {
                for (long i = 0; i < n; ++i) {
                    ++host.frame;
                    api->RenderFcn(instance, 0, kBFRender_Frame);
                }
            });
            double share = fig.median / kFrameBudgetNS;
            bool largest = size.w == 1920;
            ioTable.Add({label, BenchTimes(fig.min, fig.median), "frame budget 16.7 ms",
                         BenchNumber(fig.min / kFrameBudgetNS * 100, 1) + " % / " + BenchNumber(share * 100, 1) +
                             " % of budget",
                         largest ? "≤ 25 % of budget" : "—",
                         largest ? (share <= 0.25 ? "met" : "missed") : "reported"});
            api->StopOutputFcn(instance);
            api->ReleaseInstanceFcn(instance);
        }
        if (wind)
            DestroyWindow(wind);
    }
    releaseAPI(api);
    FreeLibrary(lib);
}
