// The reference engine loaded, used and unloaded again and again in one process, as a
// host that frees an idle engine does: two instances at a time, each with its worker
// threads drawing frames, and every life gives back its threads, handles and memory.
#include <windows.h>

#include <cmath>

#include <gtest/gtest.h>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"
#include "EnduranceRun.h"
#include "PLSurface.h"

namespace {

const int kFramesPerLife = 3;
// Large enough a picture that every helper the engine starts takes part.
const long kWidth = 1024, kHeight = 768;

// The host side: "GetS" gets a loud sine and a full spectrum; nothing else is offered.
long BF_CDECL Callback(void*, long inCode, long inArg1, long)
{
    if (inCode != kBFReq_GetSoundData || inArg1 == 0)
        return -55012;
    BF_GetSoundData_Params* p = reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
    long n = p->waveform != nullptr && p->waveformCapacity > 0 ? p->waveformCapacity : 0;
    for (long i = 0; i < n; ++i)
        p->waveform[i] = p->waveformScale * 0.9f * std::sin((float)i * 0.15f);
    p->waveformCount = n;
    long s = p->spectrum != nullptr && p->spectrumCapacity > 0 ? p->spectrumCapacity : 0;
    for (long i = 0; i < s; ++i)
        p->spectrum[i] = 200.0f;
    p->spectrumCount = s;
    return 0;
}

class ReferenceEngineEndurance : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mCanvas.Resize(kWidth, kHeight)); }

    bool Life(int inCycle)
    {
        HMODULE lib = LoadLibraryW(doubles::NativePath(POLAR_REFERENCE_ENGINE_DLL).c_str());
        if (lib == nullptr) {
            ADD_FAILURE() << "the engine did not load in life " << inCycle;
            return false;
        }
        auto getAPI = reinterpret_cast<BFGetVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(lib, BF_GET_VISUAL_API_NAME)));
        auto releaseAPI = reinterpret_cast<BFReleaseVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(lib, BF_RELEASE_VISUAL_API_NAME)));
        BFVisualAPI* api = nullptr;
        bool ok = getAPI != nullptr && releaseAPI != nullptr && getAPI(kBFVisualAPIVersion, &api, 0) == 0;
        BFInstanceRef inst[2] = {};
        for (BFInstanceRef& one : inst)
            ok = ok && api->CreateInstanceFcn(&one, 0, Callback, this, "TARG=\"ENDR\"") == 0 && one != nullptr;
        if (ok) {
            BFRect rect = { 0, 0, kWidth, kHeight };
            for (BFInstanceRef one : inst)
                api->SetPortFcn(one, mCanvas.DC(), &rect, kBFOutput_DC);
            for (int frame = 0; frame < kFramesPerLife; ++frame) {
                for (BFInstanceRef one : inst)
                    api->RenderFcn(one, 0, kBFRender_Frame | kBFRender_NoWindow);
            }
        }
        for (BFInstanceRef one : inst) {
            if (one != nullptr)
                api->ReleaseInstanceFcn(one);
        }
        if (api != nullptr)
            releaseAPI(api);
        FreeLibrary(lib);
        if (!ok)
            ADD_FAILURE() << "no table or no instances in life " << inCycle;
        return ok;
    }

    PLSurface mCanvas;   // the port: a memory DC with a 32-bit picture, as the engine's own
};

TEST_F(ReferenceEngineEndurance, EveryLifeGivesBackItsThreadsAndMemory)
{
    // A thread left behind per life holds a handle and its stack's committed pages; a
    // buffer left behind is a heap block: both show up well beyond these limits.
    const EnduranceSlack slack = {1, 4, 32, 16 * 1024, 256 * 1024};
    RunEndurance("reference engine", 10, EnduranceCycles(150), slack, [this](int i) { return Life(i); });
}

}  // namespace
