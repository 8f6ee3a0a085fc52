// RecordingEngine.dll: a visual engine for tests. It draws nothing; it logs every call,
// answers as scripted and calls back into its host on request (see RecordingEngine.h).
#include "RecordingEngine.h"
#include "RecordingState.h"

#include <string.h>

// C linkage keeps the exported names free of C++ decoration, so a host can look them up by their
// plain names.
#define REC_EXPORT extern "C" __declspec(dllexport)

namespace {

// Everything the engine records and is told. It lives in this module, or, when the
// variable REC_SHARED_STATE names a section, in that section: then every process that
// loads the engine with the same name, of either architecture (a test and a bridge process
// running the engine for it), scripts and reads one engine.
REC_State sLocal;
// The entry points and the REC_ functions reach the state through this pointer, so DllMain moves
// the whole engine into a shared section by changing it once.
REC_State* S = &sLocal;
// Set only when MapShared accepts a section; DllMain closes it at detach.
HANDLE sSharedSection;

// The records the engine hands its host during a call-back hold this process's addresses:
// they are the module's own (the sound buffers they point to are the state's).
BF_GetSoundData_Params sSound;
BFImageRef sImage;           // zeroed before a "GArt", kept for "RArt"
BFFullscreenRes sRes;
long sPlayState;

// The table holds function addresses that mean something only in this process, so it and its
// description stay in the module even when the state is shared.
BFEngineDesc sDesc;
BFVisualAPI sTable;

// Addresses are stored 64 bits wide whichever architecture logs them. Going through uintptr_t
// fills the upper half with zeros, so a 32-bit 0x80000000 is stored as 0x0000000080000000 and not
// sign-extended.
uint64_t Address(const void* inPointer)
{
    return (uint64_t)(uintptr_t)inPointer;
}

void* Pointer(uint64_t inAddress)
{
    // A 32-bit process keeps just the low half of what a 64-bit one stored. An address logged by
    // another process is good for comparing, not for following.
    return (void*)(uintptr_t)inAddress;
}

void Defaults(REC_State* outState)
{
    memset(outState, 0, sizeof(*outState));
    // MapShared compares this with its own sizeof(REC_State) to tell whether an existing section
    // has the layout it expects.
    outState->layoutSize = sizeof(REC_State);
    outState->giveTable = 1;
    strcpy(outState->displayName, "Recording Engine");
}

// Copies field by field because the host's record holds pointers, whose width depends on the
// architecture. Just the buffers' addresses are kept in the logged call; the samples stay in the
// state.
void StoreSound(const BF_GetSoundData_Params& inSound, REC_StoredSound* outSound)
{
    outSound->reserved0 = inSound.reserved0;
    outSound->waveformCapacity = inSound.waveformCapacity;
    outSound->waveformScale = inSound.waveformScale;
    outSound->waveform = Address(inSound.waveform);
    outSound->waveformCount = inSound.waveformCount;
    outSound->spectrumCapacity = inSound.spectrumCapacity;
    outSound->binsPerValue = inSound.binsPerValue;
    outSound->firstBin = inSound.firstBin;
    outSound->reserved8 = inSound.reserved8;
    outSound->spectrum = Address(inSound.spectrum);
    outSound->spectrumCount = inSound.spectrumCount;
}

void LoadSound(const REC_StoredSound& inSound, BF_GetSoundData_Params* outSound)
{
    outSound->reserved0 = inSound.reserved0;
    outSound->waveformCapacity = inSound.waveformCapacity;
    outSound->waveformScale = inSound.waveformScale;
    outSound->waveform = (float*)Pointer(inSound.waveform);
    outSound->waveformCount = inSound.waveformCount;
    outSound->spectrumCapacity = inSound.spectrumCapacity;
    outSound->binsPerValue = inSound.binsPerValue;
    outSound->firstBin = inSound.firstBin;
    outSound->reserved8 = inSound.reserved8;
    outSound->spectrum = (float*)Pointer(inSound.spectrum);
    outSound->spectrumCount = inSound.spectrumCount;
}

// A logged call in the caller's own layout (addresses logged by the other architecture's
// engine come back as that process saw them).
void LoadCall(const REC_StoredCall& inCall, REC_Call* outCall)
{
    // Cleared first, so that the after part reads as zero when the call's afterKind matches none
    // of the cases below.
    memset(outCall, 0, sizeof(*outCall));
    outCall->entry = inCall.entry;
    outCall->instance = Pointer(inCall.instance);
    outCall->knownInstance = inCall.knownInstance != 0;
    outCall->port = Pointer(inCall.port);
    outCall->hasRect = inCall.hasRect != 0;
    outCall->rect = inCall.rect;
    outCall->flags = inCall.flags;
    outCall->message = inCall.message;
    outCall->arg1 = (intptr_t)inCall.arg1;
    outCall->arg2 = (intptr_t)inCall.arg2;
    outCall->result = inCall.result;
    outCall->hostRef = Pointer(inCall.hostRef);
    memcpy(outCall->hostDesc, inCall.hostDesc, sizeof(outCall->hostDesc));
    outCall->track = inCall.track;
    // afterKind names the member of after that CallBack filled in, and so the one that may be
    // converted.
    switch (inCall.afterKind) {
        case kREC_ArgSoundParams:
            LoadSound(inCall.after.sound, &outCall->after.sound);
            break;
        case kREC_ArgImageRef:
            outCall->after.image.kind = inCall.after.image.kind;
            outCall->after.image.hostRef = Pointer(inCall.after.image.hostRef);
            outCall->after.image.data = Pointer(inCall.after.image.data);
            outCall->after.image.size = inCall.after.image.size;
            break;
        case kREC_ArgFullscreenRes: outCall->after.res = inCall.after.res; break;
        case kREC_ArgPlayState:     outCall->after.playState = inCall.after.playState; break;
    }
}

void StoreScript(const REC_Script& inScript, REC_StoredScript* outScript)
{
    memset(outScript, 0, sizeof(*outScript));
    outScript->duringEntry = inScript.duringEntry;
    outScript->code = inScript.code;
    outScript->argKind = inScript.argKind;
    outScript->repeat = inScript.repeat;
    outScript->arg1 = inScript.arg1;
    outScript->arg2 = inScript.arg2;
    outScript->waveformCapacity = inScript.waveformCapacity;
    outScript->waveformScale = inScript.waveformScale;
    outScript->spectrumCapacity = inScript.spectrumCapacity;
    outScript->binsPerValue = inScript.binsPerValue;
    outScript->firstBin = inScript.firstBin;
    outScript->res = inScript.res;
}

// An instance handle is the address of a slot in the state. It is compared and never followed, so
// a null, stale or made-up handle simply finds nothing.
REC_StoredInstance* Find(BFInstanceRef inInstance)
{
    for (REC_StoredInstance& inst : S->instances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            return &inst;
    return nullptr;
}

// Starts a log record that the caller completes through the returned pointer. Whether the instance
// is known is judged now, so a caller that is about to free the slot must log first.
REC_StoredCall* NewCall(long inEntry, BFInstanceRef inInstance)
{
    static REC_StoredCall sOverflow;
    // Once kREC_MaxCalls records are taken, later calls share one scratch record. Callers can then
    // write without checking, but those calls are neither counted nor readable.
    REC_StoredCall* call = (S->numCalls < kREC_MaxCalls) ? &S->calls[S->numCalls++] : &sOverflow;
    memset(call, 0, sizeof(*call));
    call->entry = inEntry;
    call->instance = Address(inInstance);
    call->knownInstance = Find(inInstance) != nullptr;
    return call;
}

// The first bytes of a picture the host lent, read where the engine got them: a test of
// another process compares them with what its player handed over.
void KeepPicture(const BFImageRef& inImage)
{
    // The full size is kept even when the bytes are cut to kREC_MaxPictureBytes, which lets
    // REC_LastPicture report how large the picture really was.
    S->lastPictureSize = inImage.size;
    long kept = inImage.size < kREC_MaxPictureBytes ? inImage.size : kREC_MaxPictureBytes;
    memcpy(S->picture, inImage.data, (size_t)kept);
}

// Prepares the argument the script asks for, calls the host and then logs what the host left in
// it. The record is made after the call, so anything the host calls in the engine while answering
// appears earlier in the log than the call-back itself.
void CallBack(REC_StoredInstance* inInst, const REC_StoredScript& inScript)
{
    // For an argument kind without a case below, the script's own value goes to the host as it is.
    intptr_t arg1 = (intptr_t)inScript.arg1;
    switch (inScript.argKind) {
        case kREC_ArgSoundParams:
            memset(&sSound, 0, sizeof(sSound));
            // The host is told this capacity and may fill that much of S->wave, so a script that
            // asks for more than kREC_MaxSamples is held to the buffer's size. The spectrum below
            // is held the same way.
            sSound.waveformCapacity = inScript.waveformCapacity < kREC_MaxSamples ? inScript.waveformCapacity
                                                                                : kREC_MaxSamples;
            sSound.waveformScale = inScript.waveformScale;
            sSound.waveform = S->wave;
            sSound.spectrumCapacity = inScript.spectrumCapacity < kREC_MaxSamples ? inScript.spectrumCapacity
                                                                                : kREC_MaxSamples;
            sSound.binsPerValue = inScript.binsPerValue;
            sSound.firstBin = inScript.firstBin;
            sSound.spectrum = S->spectrum;
            // A count that still reads kREC_Unset after the call shows that the host did not write
            // it.
            sSound.waveformCount = kREC_Unset;
            sSound.spectrumCount = kREC_Unset;
            arg1 = (intptr_t)&sSound;
            break;
        case kREC_ArgImageRef:
            // Other requests get the record as the last cover art request left it, so that the
            // host can be handed back the very picture it lent.
            if (inScript.code == kBFReq_GetCoverArt)
                memset(&sImage, 0, sizeof(sImage));
            arg1 = (intptr_t)&sImage;
            break;
        case kREC_ArgFullscreenRes:
            sRes = inScript.res;
            arg1 = (intptr_t)&sRes;
            break;
        case kREC_ArgPlayState:
            sPlayState = kREC_Unset;
            arg1 = (intptr_t)&sPlayState;
            break;
    }
    BFCallbackProc callback = reinterpret_cast<BFCallbackProc>((uintptr_t)inInst->callback);
    long result = callback(Pointer(inInst->hostRef), inScript.code, arg1, (intptr_t)inScript.arg2);

    // Taken only now, because the host's answer may have logged calls of its own in the meantime.
    REC_StoredCall* call = NewCall(kREC_Callback, (BFInstanceRef)inInst);
    call->message = inScript.code;
    call->arg1 = arg1;
    call->arg2 = inScript.arg2;
    call->result = result;
    call->afterKind = inScript.argKind;
    switch (inScript.argKind) {
        case kREC_ArgSoundParams:
            StoreSound(sSound, &call->after.sound);
            S->lastWaveCount = sSound.waveformCount;
            S->lastSpecCount = sSound.spectrumCount;
            break;
        case kREC_ArgImageRef:
            call->after.image.kind = sImage.kind;
            call->after.image.hostRef = Address(sImage.hostRef);
            call->after.image.data = Address(sImage.data);
            call->after.image.size = sImage.size;
            // The bytes are the host's and are copied at once, before a later request gives them
            // back. A refused or empty answer leaves the previously kept picture in place.
            if (inScript.code == kBFReq_GetCoverArt && result == 0 && sImage.data != nullptr && sImage.size > 0)
                KeepPicture(sImage);
            break;
        case kREC_ArgFullscreenRes: call->after.res = sRes; break;
        case kREC_ArgPlayState:    call->after.playState = sPlayState; break;
    }
}

// Runs the scripts waiting for this entry point; a one-shot script is used up first,
// so a host that calls the engine again from its answer does not loop.
void RunScripts(long inEntry, BFInstanceRef inInstance)
{
    // Without a live instance there is no callback to use, as after a creation that was told to
    // fail; the scripts then stay unused and wait for a later call.
    REC_StoredInstance* inst = Find(inInstance);
    if (inst == nullptr || inst->callback == 0)
        return;
    // The count is read again on each turn, so a script the host adds while answering can still
    // run in this pass.
    for (int i = 0; i < S->numScripts; ++i) {
        if (S->scriptUsed[i] || S->scripts[i].duringEntry != inEntry)
            continue;
        if (!S->scripts[i].repeat)
            S->scriptUsed[i] = 1;
        // A copy, because the host may reset or refill the script list while it answers, and
        // CallBack still needs the script's code and argument kind afterwards.
        REC_StoredScript script = S->scripts[i];
        CallBack(inst, script);
    }
}

// Takes the first free slot. When creation is set to fail or every slot is live, the instance is
// null but the result is still 0, so a host has to look at the handle.
long CreateInstance(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback, void* inRef,
                    const char* inHostDesc)
{
    BFInstanceRef made = nullptr;
    if (!S->createFails) {
        for (REC_StoredInstance& inst : S->instances) {
            if (!inst.live) {
                inst.live = 1;
                inst.callback = Address(reinterpret_cast<const void*>(inCallback));
                inst.hostRef = Address(inRef);
                made = (BFInstanceRef)&inst;
                break;
            }
        }
    }
    // Handed out before the scripts run, so the host already holds the handle when it is called
    // back during creation.
    if (outInstance != nullptr)
        *outInstance = made;
    REC_StoredCall* call = NewCall(kREC_CreateInstance, made);
    call->arg1 = inReserved;
    call->hostRef = Address(inRef);
    if (inHostDesc != nullptr) {
        // Copies at most one byte less than the field holds; NewCall zeroed the record, so a
        // longer description is cut and still ends in a null.
        strncpy(call->hostDesc, inHostDesc, sizeof(call->hostDesc) - 1);
    }
    call->result = 0;
    RunScripts(kREC_CreateInstance, made);
    return 0;
}

long ReleaseInstance(BFInstanceRef inInstance)
{
    // Logged while the slot is still live, so a proper release shows a known instance. Clearing
    // the slot then frees it for reuse, and releasing the same handle again is logged as unknown.
    NewCall(kREC_ReleaseInstance, inInstance);
    if (REC_StoredInstance* inst = Find(inInstance))
        memset(inst, 0, sizeof(*inst));
    return 0;
}

long SetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    REC_StoredCall* call = NewCall(kREC_SetPort, inInstance);
    call->port = Address(inPort);
    // Tells a missing rectangle from one that is all zeros, since the record's rect is zero in
    // both cases.
    call->hasRect = inRect != nullptr;
    if (inRect != nullptr)
        call->rect = *inRect;
    call->flags = inFlags;
    // Runs after the record is complete, so the log shows the call first and then the call-backs
    // it set off.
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
        // Delays are handed out in order and the last one repeats: after 10, 20 and 30 are set,
        // successive calls return 10, 20, 30, 30. With none set the delay is 0.
        delay = S->delays[S->nextDelay];
        if (S->nextDelay < S->numDelays - 1)
            ++S->nextDelay;
    }
    REC_StoredCall* call = NewCall(kREC_Render, inInstance);
    call->arg1 = inReserved;
    call->flags = inFlags;
    call->result = delay;
    RunScripts(kREC_Render, inInstance);
    return delay;
}

long Command(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2)
{
    REC_StoredCall* call = NewCall(kREC_Command, inInstance);
    call->message = inMessage;
    call->arg1 = inArg1;
    call->arg2 = inArg2;
    call->result = S->commandResult;
    // The track is the host's memory, reached through the argument, so its contents are copied
    // during the call; a null argument leaves the record's track zeroed.
    if (inMessage == kBFMsg_Track && inArg1 != 0)
        memcpy(&call->track, (const void*)inArg1, sizeof(BFTrackInfo));
    RunScripts(kREC_Command, inInstance);
    return S->commandResult;
}

// The section REC_SHARED_STATE names, given defaults by the process that makes it; null
// when it cannot be used, and then the module records in its own state.
REC_State* MapShared(const char* inName)
{
    // No file lies behind the section; it is backed by the paging file and exists as long as some
    // process holds it.
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(REC_State), inName);
    if (section == nullptr)
        return nullptr;
    // Has to follow the creation directly, before another call replaces the error code. It tells
    // the process that made the section from one that joined it.
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    REC_State* view = static_cast<REC_State*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    MEMORY_BASIC_INFORMATION mapped = {};
    // An existing section keeps the size its maker gave it, whatever size was asked for above, so
    // the mapped region is measured before layoutSize is read from it.
    bool fits = view != nullptr && VirtualQuery(view, &mapped, sizeof(mapped)) == sizeof(mapped) &&
                mapped.RegionSize >= sizeof(REC_State);
    // Only the maker fills in defaults; a process that joins must keep the scripts and calls
    // already there.
    if (fits && !existed)
        Defaults(view);
    // A section an engine of another layout made is left alone.
    if (!fits || view->layoutSize != sizeof(REC_State)) {
        if (view != nullptr)
            UnmapViewOfFile(view);
        CloseHandle(section);
        return nullptr;
    }
    sSharedSection = section;
    return view;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD inReason, LPVOID)
{
    if (inReason == DLL_PROCESS_ATTACH) {
        // The module's own state is made ready first, because it stays in use when the variable is
        // unset or its section is refused.
        Defaults(&sLocal);
        char name[128];
        DWORD len = GetEnvironmentVariableA("REC_SHARED_STATE", name, sizeof(name));
        // When the buffer is too small the returned length is the size needed, terminator
        // included. A name of 127 characters fits and returns 127; one of 128 returns 129 and is
        // ignored.
        if (len > 0 && len < sizeof(name)) {
            if (REC_State* shared = MapShared(name))
                S = shared;
        }
    } else if (inReason == DLL_PROCESS_DETACH && S != &sLocal) {
        // Other processes keep their own views and handles, so the section and its log outlive
        // this module while one of them still holds it.
        UnmapViewOfFile(S);
        CloseHandle(sSharedSection);
        S = &sLocal;
    }
    return TRUE;
}

REC_EXPORT long GetBFVisualAPI(long inVersion, BFVisualAPI** outAPI, intptr_t inReserved)
{
    REC_StoredCall* call = NewCall(kREC_GetAPI, nullptr);
    call->arg1 = inVersion;
    call->arg2 = inReserved;
    // The result and the table are scripted apart, so a test can pair an error with a table or
    // success with none.
    call->result = S->getAPIResult;
    // Points into the state instead of copying, so a host that already holds the table sees a name
    // set later.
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
        // Counts only tables that really went out, to be matched by ReleaseBFVisualAPI.
        if (S->giveTable)
            ++S->tablesOut;
    }
    return S->getAPIResult;
}

REC_EXPORT long ReleaseBFVisualAPI(BFVisualAPI* inAPI)
{
    REC_StoredCall* call = NewCall(kREC_ReleaseAPI, nullptr);
    call->arg1 = (intptr_t)inAPI;
    // Any other pointer is logged but leaves the count alone.
    if (inAPI == &sTable)
        --S->tablesOut;
    return 0;
}

REC_EXPORT void REC_Reset()
{
    // Old call records stay in memory, but REC_GetCall reads nothing at or past the count.
    S->numCalls = 0;
    // Handles a host still holds are forgotten too, so calls with them are logged as unknown
    // unless the slot is taken again.
    memset(S->instances, 0, sizeof(S->instances));
    S->numScripts = 0;
    memset(S->scriptUsed, 0, sizeof(S->scriptUsed));
    S->numDelays = 0;
    S->nextDelay = 0;
    S->commandResult = 0;
    S->createFails = 0;
    S->getAPIResult = 0;
    S->giveTable = 1;
    S->tablesOut = 0;
    strcpy(S->displayName, "Recording Engine");
    S->lastWaveCount = 0;
    S->lastSpecCount = 0;
    S->lastPictureSize = 0;
}

REC_EXPORT int REC_CallCount()
{
    return S->numCalls;
}

REC_EXPORT bool REC_GetCall(int inIndex, REC_Call* outCall)
{
    // Index 0 is the oldest call; a false result leaves outCall untouched.
    if (inIndex < 0 || inIndex >= S->numCalls || outCall == nullptr)
        return false;
    LoadCall(S->calls[inIndex], outCall);
    return true;
}

REC_EXPORT void REC_SetFrameDelays(const long* inDelays, int inCount)
{
    // A new list replaces the old one and starts from its first delay. Entries beyond
    // kREC_MaxDelays are dropped, and a count of 0 brings Render back to returning 0.
    S->numDelays = 0;
    S->nextDelay = 0;
    for (int i = 0; i < inCount && i < kREC_MaxDelays; ++i)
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
    // A null name restores the default one. strncpy adds no terminator to a name it cuts, which is
    // why the last byte is set below.
    strncpy(S->displayName, inName != nullptr ? inName : "Recording Engine", sizeof(S->displayName) - 1);
    S->displayName[sizeof(S->displayName) - 1] = 0;
}

REC_EXPORT void REC_AddScript(const REC_Script* inScript)
{
    // A script that is null or finds the list full is dropped without notice.
    if (inScript != nullptr && S->numScripts < kREC_MaxScripts) {
        // The slot may have held a script used up before, and its flag would keep the new one from
        // running.
        S->scriptUsed[S->numScripts] = 0;
        StoreScript(*inScript, &S->scripts[S->numScripts++]);
    }
}

REC_EXPORT int REC_LiveInstances()
{
    int n = 0;
    // Counts slots in the current state, so with a shared section it includes instances made in
    // other processes.
    for (const REC_StoredInstance& inst : S->instances)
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
    // Copies up to inMax samples whatever the host reported; the two counts tell how many of them
    // it claims to have filled.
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

REC_EXPORT long REC_LastPicture(void* outBytes, long inMax)
{
    // The stored size may exceed what was kept, so the copy is limited by the kept bytes as well
    // as by inMax.
    long kept = S->lastPictureSize < kREC_MaxPictureBytes ? S->lastPictureSize : kREC_MaxPictureBytes;
    if (outBytes != nullptr && inMax > 0)
        memcpy(outBytes, S->picture, (size_t)(kept < inMax ? kept : inMax));
    // The full size comes back even when fewer bytes were copied, so a caller can pass null to ask
    // for the size alone.
    return S->lastPictureSize;
}
