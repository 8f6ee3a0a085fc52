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

REC_Call sCalls[kMaxCalls];
int sNumCalls;
Instance sInstances[kMaxInstances];
REC_Script sScripts[kMaxScripts];
bool sScriptUsed[kMaxScripts];
int sNumScripts;
long sDelays[kMaxDelays];
int sNumDelays;
int sNextDelay;
long sCommandResult;
bool sCreateFails;
long sGetAPIResult;
bool sGiveTable = true;
int sTablesOut;
char sDisplayName[128] = "Recording Engine";

// Records the engine hands to its host during a call-back.
BF_GetSoundData_Params sSound;
float sWave[kREC_MaxSamples];
float sSpectrum[kREC_MaxSamples];
long sLastWaveCount;
long sLastSpecCount;
BFImageRef sImage;
BFFullscreenRes sRes;
long sPlayState;

BFEngineDesc sDesc = { sDisplayName };
BFVisualAPI sTable;

REC_Call* NewCall(long inEntry, BFInstanceRef inInstance)
{
    static REC_Call sOverflow;
    REC_Call* call = (sNumCalls < kMaxCalls) ? &sCalls[sNumCalls++] : &sOverflow;
    memset(call, 0, sizeof(*call));
    call->entry = inEntry;
    call->instance = inInstance;
    for (Instance& inst : sInstances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            call->knownInstance = true;
    return call;
}

Instance* Find(BFInstanceRef inInstance)
{
    for (Instance& inst : sInstances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            return &inst;
    return nullptr;
}

void CallBack(Instance* inInst, const REC_Script& inScript)
{
    long arg1 = inScript.arg1;
    switch (inScript.argKind) {
        case kREC_ArgSoundParams:
            memset(&sSound, 0, sizeof(sSound));
            sSound.waveformCapacity = inScript.waveformCapacity < kREC_MaxSamples ? inScript.waveformCapacity
                                                                                : kREC_MaxSamples;
            sSound.waveformScale = inScript.waveformScale;
            sSound.waveform = sWave;
            sSound.spectrumCapacity = inScript.spectrumCapacity < kREC_MaxSamples ? inScript.spectrumCapacity
                                                                                : kREC_MaxSamples;
            sSound.binsPerValue = inScript.binsPerValue;
            sSound.firstBin = inScript.firstBin;
            sSound.spectrum = sSpectrum;
            sSound.waveformCount = kREC_Unset;
            sSound.spectrumCount = kREC_Unset;
            arg1 = (long)&sSound;
            break;
        case kREC_ArgImageRef:
            if (inScript.code == kBFReq_GetCoverArt)
                memset(&sImage, 0, sizeof(sImage));
            arg1 = (long)&sImage;
            break;
        case kREC_ArgFullscreenRes:
            sRes = inScript.res;
            arg1 = (long)&sRes;
            break;
        case kREC_ArgPlayState:
            sPlayState = kREC_Unset;
            arg1 = (long)&sPlayState;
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
            call->after.sound = sSound;
            sLastWaveCount = sSound.waveformCount;
            sLastSpecCount = sSound.spectrumCount;
            break;
        case kREC_ArgImageRef:     call->after.image = sImage; break;
        case kREC_ArgFullscreenRes: call->after.res = sRes; break;
        case kREC_ArgPlayState:    call->after.playState = sPlayState; break;
    }
}

// Runs the scripts waiting for this entry point; a one-shot script is used up first,
// so a host that calls the engine again from its answer does not loop.
void RunScripts(long inEntry, BFInstanceRef inInstance)
{
    Instance* inst = Find(inInstance);
    if (inst == nullptr || inst->callback == nullptr)
        return;
    for (int i = 0; i < sNumScripts; ++i) {
        if (sScriptUsed[i] || sScripts[i].duringEntry != inEntry)
            continue;
        if (!sScripts[i].repeat)
            sScriptUsed[i] = true;
        REC_Script script = sScripts[i];
        CallBack(inst, script);
    }
}

long CreateInstance(BFInstanceRef* outInstance, long inReserved, BFCallbackProc inCallback, void* inRef,
                    const char* inHostDesc)
{
    BFInstanceRef made = nullptr;
    if (!sCreateFails) {
        for (Instance& inst : sInstances) {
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

long Render(BFInstanceRef inInstance, long inReserved, unsigned long inFlags)
{
    long delay = 0;
    if (sNumDelays > 0) {
        delay = sDelays[sNextDelay];
        if (sNextDelay < sNumDelays - 1)
            ++sNextDelay;
    }
    REC_Call* call = NewCall(kREC_Render, inInstance);
    call->arg1 = inReserved;
    call->flags = inFlags;
    call->result = delay;
    RunScripts(kREC_Render, inInstance);
    return delay;
}

long Command(BFInstanceRef inInstance, long inMessage, long inArg1, long inArg2)
{
    REC_Call* call = NewCall(kREC_Command, inInstance);
    call->message = inMessage;
    call->arg1 = inArg1;
    call->arg2 = inArg2;
    call->result = sCommandResult;
    if (inMessage == kBFMsg_Track && inArg1 != 0)
        memcpy(&call->track, (const void*)inArg1, sizeof(BFTrackInfo));
    RunScripts(kREC_Command, inInstance);
    return sCommandResult;
}

}  // namespace

REC_EXPORT long GetBFVisualAPI(long inVersion, BFVisualAPI** outAPI, long inReserved)
{
    REC_Call* call = NewCall(kREC_GetAPI, nullptr);
    call->arg1 = inVersion;
    call->arg2 = inReserved;
    call->result = sGetAPIResult;
    sTable.EngineDesc = &sDesc;
    sTable.CreateInstanceFcn = CreateInstance;
    sTable.ReleaseInstanceFcn = ReleaseInstance;
    sTable.SetPortFcn = SetPort;
    sTable.StopOutputFcn = StopOutput;
    sTable.RenderFcn = Render;
    sTable.CommandFcn = Command;
    if (outAPI != nullptr) {
        *outAPI = sGiveTable ? &sTable : nullptr;
        if (sGiveTable)
            ++sTablesOut;
    }
    return sGetAPIResult;
}

REC_EXPORT long ReleaseBFVisualAPI(BFVisualAPI* inAPI)
{
    REC_Call* call = NewCall(kREC_ReleaseAPI, nullptr);
    call->arg1 = (long)inAPI;
    if (inAPI == &sTable)
        --sTablesOut;
    return 0;
}

REC_EXPORT void REC_Reset()
{
    sNumCalls = 0;
    for (Instance& inst : sInstances)
        inst = Instance();
    sNumScripts = 0;
    memset(sScriptUsed, 0, sizeof(sScriptUsed));
    sNumDelays = 0;
    sNextDelay = 0;
    sCommandResult = 0;
    sCreateFails = false;
    sGetAPIResult = 0;
    sGiveTable = true;
    sTablesOut = 0;
    strcpy(sDisplayName, "Recording Engine");
    sLastWaveCount = 0;
    sLastSpecCount = 0;
}

REC_EXPORT int REC_CallCount()
{
    return sNumCalls;
}

REC_EXPORT bool REC_GetCall(int inIndex, REC_Call* outCall)
{
    if (inIndex < 0 || inIndex >= sNumCalls || outCall == nullptr)
        return false;
    *outCall = sCalls[inIndex];
    return true;
}

REC_EXPORT void REC_SetFrameDelays(const long* inDelays, int inCount)
{
    sNumDelays = 0;
    sNextDelay = 0;
    for (int i = 0; i < inCount && i < kMaxDelays; ++i)
        sDelays[sNumDelays++] = inDelays[i];
}

REC_EXPORT void REC_SetCommandResult(long inResult)
{
    sCommandResult = inResult;
}

REC_EXPORT void REC_SetCreateFails(bool inFails)
{
    sCreateFails = inFails;
}

REC_EXPORT void REC_SetGetAPIResult(long inResult, bool inGiveTable)
{
    sGetAPIResult = inResult;
    sGiveTable = inGiveTable;
}

REC_EXPORT void REC_SetDisplayName(const char* inName)
{
    strncpy(sDisplayName, inName != nullptr ? inName : "Recording Engine", sizeof(sDisplayName) - 1);
    sDisplayName[sizeof(sDisplayName) - 1] = 0;
}

REC_EXPORT void REC_AddScript(const REC_Script* inScript)
{
    if (inScript != nullptr && sNumScripts < kMaxScripts) {
        sScriptUsed[sNumScripts] = false;
        sScripts[sNumScripts++] = *inScript;
    }
}

REC_EXPORT int REC_LiveInstances()
{
    int n = 0;
    for (const Instance& inst : sInstances)
        n += inst.live ? 1 : 0;
    return n;
}

REC_EXPORT int REC_TablesOut()
{
    return sTablesOut;
}

REC_EXPORT void REC_LastSoundData(float* outWave, float* outSpectrum, int inMax, long* outWaveCount,
                                  long* outSpecCount)
{
    for (int i = 0; i < inMax && i < kREC_MaxSamples; ++i) {
        if (outWave != nullptr)
            outWave[i] = sWave[i];
        if (outSpectrum != nullptr)
            outSpectrum[i] = sSpectrum[i];
    }
    if (outWaveCount != nullptr)
        *outWaveCount = sLastWaveCount;
    if (outSpecCount != nullptr)
        *outSpecCount = sLastSpecCount;
}
