// NullEngine.dll: see NullEngine.h.
#include "NullEngine.h"

// Gives a host a visual API whose engine draws nothing, so that a harness can time the host
// itself. GetBFVisualAPI hands out one static table; Render then makes the set number of sound
// requests through the instance's callback and answers a delay in milliseconds. The NE_ exports
// set and read the file-wide counters and pacing state, which all instances share. NE_Reset puts
// those back to their defaults but leaves live instances in place.
#define NE_EXPORT extern "C" __declspec(dllexport)

namespace {

struct Instance {
    bool           live;
    BFCallbackProc callback;
    void*          hostRef;
};

const int kMaxInstances = 4;
const int kSoundValues = 512;

Instance sInstances[kMaxInstances];
long sDelay;
long sPaceFPS;
long sSoundRequests = 1;
long sRenders;
long long sFirstInstanceTicks;
long long sNextDue;          // performance-counter ticks when the next paced frame is due
long long sTicksPerSecond;

float sWave[kSoundValues];
float sSpectrum[kSoundValues];

long long Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// Compares addresses only, so a reference that is not a live slot gives null without being
// dereferenced. A slot used again has the same reference as before.
Instance* Find(BFInstanceRef inInstance)
{
    for (Instance& inst : sInstances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            return &inst;
    return nullptr;
}

long CreateInstance(BFInstanceRef* outInstance, intptr_t, BFCallbackProc inCallback, void* inRef, const char*)
{
    BFInstanceRef made = nullptr;
    for (Instance& inst : sInstances) {
        if (!inst.live) {
            inst.live = true;
            inst.callback = inCallback;
            inst.hostRef = inRef;
            made = (BFInstanceRef)&inst;
            break;
        }
    }
    // Stamped once; later instances leave it alone until NE_Reset clears it. With all four slots
    // live, made stays null and the result is still 0, so a host sees a full table only in
    // outInstance.
    if (made != nullptr && sFirstInstanceTicks == 0)
        sFirstInstanceTicks = Now();
    if (outInstance != nullptr)
        *outInstance = made;
    return 0;
}

long ReleaseInstance(BFInstanceRef inInstance)
{
    if (Instance* inst = Find(inInstance))
        *inst = Instance();
    return 0;
}

long SetPort(BFInstanceRef, void*, const BFRect*, unsigned long) { return 0; }
long StopOutput(BFInstanceRef) { return 0; }
long Command(BFInstanceRef, long, intptr_t, intptr_t) { return 0; }

long Render(BFInstanceRef inInstance, intptr_t, unsigned long)
{
    ++sRenders;
    Instance* inst = Find(inInstance);
    if (inst != nullptr && inst->callback != nullptr) {
        for (long i = 0; i < sSoundRequests; ++i) {
            BF_GetSoundData_Params params = {};
            params.waveformCapacity = kSoundValues;
            params.waveformScale = 1.0f;
            params.waveform = sWave;
            params.spectrumCapacity = 128;
            params.binsPerValue = 4;
            params.spectrum = sSpectrum;
            inst->callback(inst->hostRef, kBFReq_GetSoundData, (intptr_t)&params, 0);
        }
    }
    if (sPaceFPS <= 0)
        return sDelay;

    // The next frame is due one period after the last one was due, however late this
    // one came; the answer is the time left until then.
    long long period = sTicksPerSecond / sPaceFPS;
    // At 10,000,000 ticks per second and 60 FPS the period is 166,666 ticks. A first frame at time
    // T sets the due time to T + 166,666 and answers 16 ms; a second at T + 200,000 moves it to T
    // + 333,332 and answers 13 ms. A frame more than one period late starts the schedule again
    // from now.
    long long now = Now();
    if (sNextDue == 0 || now - sNextDue > period)
        sNextDue = now;
    sNextDue += period;
    long long left = sNextDue - now;
    return left <= 0 ? 0 : (long)(left * 1000 / sTicksPerSecond);
}

BFEngineDesc sDesc = {"Null Engine"};
BFVisualAPI sTable;

}  // namespace

NE_EXPORT long GetBFVisualAPI(long, BFVisualAPI** outAPI, long)
{
    if (sTicksPerSecond == 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        sTicksPerSecond = f.QuadPart;
    }
    sTable.EngineDesc = &sDesc;
    sTable.CreateInstanceFcn = CreateInstance;
    sTable.ReleaseInstanceFcn = ReleaseInstance;
    sTable.SetPortFcn = SetPort;
    sTable.StopOutputFcn = StopOutput;
    sTable.RenderFcn = Render;
    sTable.CommandFcn = Command;
    if (outAPI != nullptr)
        *outAPI = &sTable;
    return 0;
}

NE_EXPORT long ReleaseBFVisualAPI(BFVisualAPI*) { return 0; }

NE_EXPORT void NE_Reset()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    sTicksPerSecond = f.QuadPart;
    sDelay = 0;
    sPaceFPS = 0;
    sSoundRequests = 1;
    sRenders = 0;
    sFirstInstanceTicks = 0;
    sNextDue = 0;
}

// Render answers sDelay only while sPaceFPS is 0 or less, so the pace must be cleared for the
// delay to count.
NE_EXPORT void NE_SetDelay(long inMS) { sDelay = inMS; sPaceFPS = 0; }
NE_EXPORT void NE_SetPace(long inFPS) { sPaceFPS = inFPS; sNextDue = 0; }
NE_EXPORT void NE_SetSoundRequests(long inCount) { sSoundRequests = inCount; }
NE_EXPORT long NE_Renders() { return sRenders; }
NE_EXPORT long long NE_FirstInstanceTicks() { return sFirstInstanceTicks; }
