// The engine library's two exports and its table of entry points. The table is
// constant data (made by the compiler, not at load time), so any number of hosts and
// loads share it safely; all state lives in the instances.
#include "BFError.h"
#include "BFVisualAPI.h"
#include "PLInstance.h"

namespace {

const char kDisplayName[] = "Polar Lights Reference";
const BFEngineDesc kEngineDesc = { kDisplayName };

// Runs one entry point on a live instance, guarded against the host re-entering.
template <typename Work>
long WithInstance(BFInstanceRef inRef, Work inWork)
{
    PLInstance* inst = PLInstance::FromRef(inRef);
    if (inst == nullptr)
        return kBFErrBadParam;
    inst->Enter();
    long result = inWork(inst);
    inst->Leave();
    return result;
}

long BF_CDECL CreateInstance(BFInstanceRef* outInstance, intptr_t, BFCallbackProc inCallback, void* inRef,
                             const char* inHostDesc)
{
    if (outInstance == nullptr)
        return kBFErrBadParam;
    *outInstance = nullptr;
    PLInstance* inst = PLInstance::Create(inCallback, inRef, inHostDesc);
    if (inst == nullptr)
        return kBFErrNoMemory;
    *outInstance = inst;
    return 0;
}

long BF_CDECL ReleaseInstance(BFInstanceRef inRef)
{
    PLInstance* inst = PLInstance::FromRef(inRef);
    if (inst == nullptr)
        return kBFErrBadParam;
    inst->Release();
    return 0;
}

long BF_CDECL SetPort(BFInstanceRef inRef, void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    return WithInstance(inRef, [&](PLInstance* inst) { return inst->SetPort(inPort, inRect, inFlags); });
}

long BF_CDECL StopOutput(BFInstanceRef inRef)
{
    return WithInstance(inRef, [&](PLInstance* inst) { return inst->StopOutput(); });
}

long BF_CDECL Render(BFInstanceRef inRef, intptr_t, unsigned long inFlags)
{
    long delay = WithInstance(inRef, [&](PLInstance* inst) { return inst->Render(inFlags); });
    return delay < 0 ? 0 : delay;
}

long BF_CDECL Command(BFInstanceRef inRef, long inMessage, intptr_t inArg1, intptr_t inArg2)
{
    long taken = WithInstance(inRef, [&](PLInstance* inst) { return inst->Command(inMessage, inArg1, inArg2); });
    return taken < 0 ? 0 : taken;   // an unknown instance takes nothing
}

// Not const only because the interface hands out a plain pointer; nothing writes it.
BFVisualAPI sTable = {
    { nullptr, nullptr }, &kEngineDesc, {},
    CreateInstance, ReleaseInstance, SetPort, StopOutput, Render, Command,
};

}  // namespace

extern "C" long BF_CDECL GetBFVisualAPI(long inVersion, BFVisualAPI** outAPI, intptr_t)
{
    if (outAPI == nullptr)
        return kBFErrBadParam;
    *outAPI = nullptr;
    if (inVersion != kBFVisualAPIVersion)
        return kBFErrUnsupported;
    *outAPI = &sTable;
    return 0;
}

extern "C" long BF_CDECL ReleaseBFVisualAPI(BFVisualAPI* inAPI)
{
    if (inAPI != &sTable)
        return kBFErrBadParam;
    return 0;
}
