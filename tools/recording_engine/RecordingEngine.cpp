// RecordingEngine.dll: a visual engine for tests. It draws nothing; it logs every call,
// answers as scripted and calls back into its host on request (see RecordingEngine.h).
#include "RecordingEngine.h"

#include <string.h>

#define REC_EXPORT extern "C" __declspec(dllexport)

namespace {

const int kMaxCalls = 512;
const int kMaxInstances = 8;
const int kMaxScripts = 32;
const int kMaxDelays = 64;

struct Instance {
    bool           live;
    BFCallbackProc callback;
    void*          hostRef;
};

// Everything the engine records and is told. It lives in this module, or, when the
// variable REC_SHARED_STATE names a section, in that section: then every process that
// loads the engine with the same name (a test and a bridge process running the engine
// for it) scripts and reads one engine.
struct State {
    REC_Call calls[kMaxCalls];
    int numCalls;
    Instance instances[kMaxInstances];
    REC_Script scripts[kMaxScripts];
    bool scriptUsed[kMaxScripts];
    int numScripts;
    long delays[kMaxDelays];
    int numDelays;
    int nextDelay;
    long commandResult;
    bool createFails;
    long getAPIResult;
    bool giveTable;
    int tablesOut;
    char displayName[128];

    // Records the engine hands to its host during a call-back.
    BF_GetSoundData_Params sound;
    float wave[kREC_MaxSamples];
    float spectrum[kREC_MaxSamples];
    long lastWaveCount;
    long lastSpecCount;
    BFImageRef image;
    BFFullscreenRes res;
    long playState;
};

State sLocal;
State* S = &sLocal;
HANDLE sSharedSection;

void Defaults(State* outState)
{
    memset(outState, 0, sizeof(*outState));
    outState->giveTable = true;
    strcpy(outState->displayName, "Recording Engine");
}

BFEngineDesc sDesc;
BFVisualAPI sTable;

REC_Call* NewCall(long inEntry, BFInstanceRef inInstance)
{
    static REC_Call sOverflow;
    REC_Call* call = (S->numCalls < kMaxCalls) ? &S->calls[S->numCalls++] : &sOverflow;
    memset(call, 0, sizeof(*call));
    call->entry = inEntry;
    call->instance = inInstance;
    for (Instance& inst : S->instances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            call->knownInstance = true;
    return call;
}

Instance* Find(BFInstanceRef inInstance)
{
    for (Instance& inst : S->instances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            return &inst;
    return nullptr;
}

void CallBack(Instance* inInst, const REC_Script& inScript)
{
    intptr_t arg1 = inScript.arg1;
    switch (inScript.argKind) {
        case kREC_ArgSoundParams:
            memset(&S->sound, 0, sizeof(S->sound));
            S->sound.waveformCapacity = inScript.waveformCapacity < kREC_MaxSamples ? inScript.waveformCapacity
                                                                                : kREC_MaxSamples;
            S->sound.waveformScale = inScript.waveformScale;
            S->sound.waveform = S->wave;
            S->sound.spectrumCapacity = inScript.spectrumCapacity < kREC_MaxSamples ? inScript.spectrumCapacity
                                                                                : kREC_MaxSamples;
            S->sound.binsPerValue = inScript.binsPerValue;
            S->sound.firstBin = inScript.firstBin;
            S->sound.spectrum = S->spectrum;
            S->sound.waveformCount = kREC_Unset;
            S->sound.spectrumCount = kREC_Unset;
            arg1 = (intptr_t)&S->sound;
            break;
        case kREC_ArgImageRef:
            if (inScript.code == kBFReq_GetCoverArt)
                memset(&S->image, 0, sizeof(S->image));
            arg1 = (intptr_t)&S->image;
            break;
        case kREC_ArgFullscreenRes:
            S->res = inScript.res;
            arg1 = (intptr_t)&S->res;
            break;
        case kREC_ArgPlayState:
            S->playState = kREC_Unset;
            arg1 = (intptr_t)&S->playState;
            break;
    }
    long result = inInst->callback(inInst->hostRef, inScript.code, arg1, inScript.arg2);

    REC_Call* call = NewCall(kREC_Callback, (BFInstanceRef)inInst);
    call->message = inScript.code;
    call->arg1 = arg1;
    call->arg2 = inScript.arg2;
    call->result = result;
    switch (inScript.argKind) {
        case kREC_ArgSoundParams:
            call->after.sound = S->sound;
            S->lastWaveCount = S->sound.waveformCount;
            S->lastSpecCount = S->sound.spectrumCount;
            break;
        case kREC_ArgImageRef:     call->after.image = S->image; break;
        case kREC_ArgFullscreenRes: call->after.res = S->res; break;
        case kREC_ArgPlayState:    call->after.playState = S->playState; break;
    }
}

// Runs the scripts waiting for this entry point; a one-shot script is used up first,
// so a host that calls the engine again from its answer does not loop.
void RunScripts(long inEntry, BFInstanceRef inInstance)
{
    Instance* inst = Find(inInstance);
    if (inst == nullptr || inst->callback == nullptr)
        return;
    for (int i = 0; i < S->numScripts; ++i) {
        if (S->scriptUsed[i] || S->scripts[i].duringEntry != inEntry)
            continue;
        if (!S->scripts[i].repeat)
            S->scriptUsed[i] = true;
        REC_Script script = S->scripts[i];
        CallBack(inst, script);
    }
}

long CreateInstance(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback, void* inRef,
                    const char* inHostDesc)
{
    BFInstanceRef made = nullptr;
    if (!S->createFails) {
        for (Instance& inst : S->instances) {
            if (!inst.live) {
                inst.live = true;
                inst.callback = inCallback;
                inst.hostRef = inRef;
                made = (BFInstanceRef)&inst;
                break;
            }
        }
    }
    if (outInstance != nullptr)
        *outInstance = made;
    REC_Call* call = NewCall(kREC_CreateInstance, made);
    call->arg1 = inReserved;
    call->hostRef = inRef;
    if (inHostDesc != nullptr) {
        strncpy(call->hostDesc, inHostDesc, sizeof(call->hostDesc) - 1);
    }
    call->result = 0;
    RunScripts(kREC_CreateInstance, made);
    return 0;
}

long ReleaseInstance(BFInstanceRef inInstance)
{
    NewCall(kREC_ReleaseInstance, inInstance);
    if (Instance* inst = Find(inInstance))
        *inst = Instance();
    return 0;
}

long SetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    REC_Call* call = NewCall(kREC_SetPort, inInstance);
    call->port = inPort;
    call->hasRect = inRect != nullptr;
    if (inRect != nullptr)
        call->rect = *inRect;
    call->flags = inFlags;
    RunScripts(kREC_SetPort, inInstance);
    return 0;
}

long StopOutput(BFInstanceRef inInstance)
{
    NewCall(kREC_StopOutput, inInstance);
    RunScripts(kREC_StopOutput, inInstance);
    return 0;
}

long Render(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags)
{
    long delay = 0;
    if (S->numDelays > 0) {
        delay = S->delays[S->nextDelay];
        if (S->nextDelay < S->numDelays - 1)
            ++S->nextDelay;
    }
    REC_Call* call = NewCall(kREC_Render, inInstance);
    call->arg1 = inReserved;
    call->flags = inFlags;
    call->result = delay;
    RunScripts(kREC_Render, inInstance);
    return delay;
}

long Command(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2)
{
    REC_Call* call = NewCall(kREC_Command, inInstance);
    call->message = inMessage;
    call->arg1 = inArg1;
    call->arg2 = inArg2;
    call->result = S->commandResult;
    if (inMessage == kBFMsg_Track && inArg1 != 0)
        memcpy(&call->track, (const void*)inArg1, sizeof(BFTrackInfo));
    RunScripts(kREC_Command, inInstance);
    return S->commandResult;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD inReason, LPVOID)
{
    if (inReason == DLL_PROCESS_ATTACH) {
        Defaults(&sLocal);
        char name[128];
        DWORD len = GetEnvironmentVariableA("REC_SHARED_STATE", name, sizeof(name));
        if (len > 0 && len < sizeof(name)) {
            sSharedSection = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(State), name);
            bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
            void* view = sSharedSection != nullptr ? MapViewOfFile(sSharedSection, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
            if (view != nullptr) {
                S = static_cast<State*>(view);
                if (!existed)
                    Defaults(S);
            }
        }
    } else if (inReason == DLL_PROCESS_DETACH && S != &sLocal) {
        UnmapViewOfFile(S);
        CloseHandle(sSharedSection);
        S = &sLocal;
    }
    return TRUE;
}

REC_EXPORT long GetBFVisualAPI(long inVersion, BFVisualAPI** outAPI, intptr_t inReserved)
{
    REC_Call* call = NewCall(kREC_GetAPI, nullptr);
    call->arg1 = inVersion;
    call->arg2 = inReserved;
    call->result = S->getAPIResult;
    sDesc.displayName = S->displayName;
    sTable.EngineDesc = &sDesc;
    sTable.CreateInstanceFcn = CreateInstance;
    sTable.ReleaseInstanceFcn = ReleaseInstance;
    sTable.SetPortFcn = SetPort;
    sTable.StopOutputFcn = StopOutput;
    sTable.RenderFcn = Render;
    sTable.CommandFcn = Command;
    if (outAPI != nullptr) {
        *outAPI = S->giveTable ? &sTable : nullptr;
        if (S->giveTable)
            ++S->tablesOut;
    }
    return S->getAPIResult;
}

REC_EXPORT long ReleaseBFVisualAPI(BFVisualAPI* inAPI)
{
    REC_Call* call = NewCall(kREC_ReleaseAPI, nullptr);
    call->arg1 = (intptr_t)inAPI;
    if (inAPI == &sTable)
        --S->tablesOut;
    return 0;
}

REC_EXPORT void REC_Reset()
{
    S->numCalls = 0;
    for (Instance& inst : S->instances)
        inst = Instance();
    S->numScripts = 0;
    memset(S->scriptUsed, 0, sizeof(S->scriptUsed));
    S->numDelays = 0;
    S->nextDelay = 0;
    S->commandResult = 0;
    S->createFails = false;
    S->getAPIResult = 0;
    S->giveTable = true;
    S->tablesOut = 0;
    strcpy(S->displayName, "Recording Engine");
    S->lastWaveCount = 0;
    S->lastSpecCount = 0;
}

REC_EXPORT int REC_CallCount()
{
    return S->numCalls;
}

REC_EXPORT bool REC_GetCall(int inIndex, REC_Call* outCall)
{
    if (inIndex < 0 || inIndex >= S->numCalls || outCall == nullptr)
        return false;
    *outCall = S->calls[inIndex];
    return true;
}

REC_EXPORT void REC_SetFrameDelays(const long* inDelays, int inCount)
{
    S->numDelays = 0;
    S->nextDelay = 0;
    for (int i = 0; i < inCount && i < kMaxDelays; ++i)
        S->delays[S->numDelays++] = inDelays[i];
}

REC_EXPORT void REC_SetCommandResult(long inResult)
{
    S->commandResult = inResult;
}

REC_EXPORT void REC_SetCreateFails(bool inFails)
{
    S->createFails = inFails;
}

REC_EXPORT void REC_SetGetAPIResult(long inResult, bool inGiveTable)
{
    S->getAPIResult = inResult;
    S->giveTable = inGiveTable;
}

REC_EXPORT void REC_SetDisplayName(const char* inName)
{
    strncpy(S->displayName, inName != nullptr ? inName : "Recording Engine", sizeof(S->displayName) - 1);
    S->displayName[sizeof(S->displayName) - 1] = 0;
}

REC_EXPORT void REC_AddScript(const REC_Script* inScript)
{
    if (inScript != nullptr && S->numScripts < kMaxScripts) {
        S->scriptUsed[S->numScripts] = false;
        S->scripts[S->numScripts++] = *inScript;
    }
}

REC_EXPORT int REC_LiveInstances()
{
    int n = 0;
    for (const Instance& inst : S->instances)
        n += inst.live ? 1 : 0;
    return n;
}

REC_EXPORT int REC_TablesOut()
{
    return S->tablesOut;
}

REC_EXPORT void REC_LastSoundData(float* outWave, float* outSpectrum, int inMax, long* outWaveCount,
                                  long* outSpecCount)
{
    for (int i = 0; i < inMax && i < kREC_MaxSamples; ++i) {
        if (outWave != nullptr)
            outWave[i] = S->wave[i];
        if (outSpectrum != nullptr)
            outSpectrum[i] = S->spectrum[i];
    }
    if (outWaveCount != nullptr)
        *outWaveCount = S->lastWaveCount;
    if (outSpecCount != nullptr)
        *outSpecCount = S->lastSpecCount;
}
