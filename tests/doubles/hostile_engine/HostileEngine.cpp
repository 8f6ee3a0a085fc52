// HostileEngine.dll: an engine that misbehaves as a test picks (see HostileEngine.h).
// It draws nothing. The memory it hands out wrongly lives in a block of pages of its
// own, some of them made read-only or no-access, so a host that touches what it must
// not faults at once instead of by chance.
#include "HostileEngine.h"

#include <string.h>

#ifdef HOS_BARE
#define HOS_EXPORT extern "C"   // HostileEngineBare.dll: nothing is exported
#else
#define HOS_EXPORT extern "C" __declspec(dllexport)
#endif

namespace {

const int kMaxResults = 512;
const int kMaxScripts = 32;
const int kMaxInstances = 8;
const long kDefaultDelay = 10;

// The page block: 0 read-write (a name runs to its end), 1 no-access, 2 read-write
// (a record starts 4 bytes before its end), 3 no-access, 4 read-only, 5 read-write
// (float arrays with room for 4 values at its end), 6 no-access.
enum { kPageName, kPageNoAccess1, kPageStraddle, kPageNoAccess3, kPageReadOnly, kPageShort, kPageNoAccess6,
       kPages };

struct Instance {
    bool           live;
    BFCallbackProc callback;
    void*          hostRef;
};

const char kUnterminated[] = "Unterminated";   // placed without its terminator
char sName[] = "Hostile Engine";
char sLongName[301];

BYTE* sPages;
DWORD sPageSize;

HOS_Result sResults[kMaxResults];
int sNumResults;
HOS_Script sScripts[kMaxScripts];
bool sUsed[kMaxScripts];
int sNumScripts;
Instance sInstances[kMaxInstances];
HOS_Counts sCounts;
int sDepth;

long sGetAPIResult;
long sTableKind;
long sDescKind;
long sCreateResult;
bool sMakesInstance = true;
long sDelay = kDefaultDelay;

BFVisualAPI sTable;
BFEngineDesc sDesc;

// Records the engine owns for its call-backs.
float sWave[1024];
float sSpectrum[1024];
BFImageRef sImage;           // "GArt" fills it, "RArt" gives it back
BFImageRef sKeptImage;       // the copy the engine kept after the last "GArt"
BFImageRef sKeptCopy;        // handed to a second "RArt"
BYTE sMisaligned[96];        // records at sMisaligned + 1
BYTE sGood[64];
BFTrackInfo sLastTrack;      // the last "Trck" record
int sTracks;

BYTE* Page(int inIndex)
{
    return sPages + inIndex * sPageSize;
}

void MakePages()
{
    if (sPages != nullptr)
        return;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    sPageSize = info.dwPageSize;
    sPages = (BYTE*)VirtualAlloc(nullptr, kPages * sPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (sPages == nullptr)
        return;
    memcpy(Page(kPageNoAccess1) - (sizeof(kUnterminated) - 1), kUnterminated, sizeof(kUnterminated) - 1);
    DWORD old = 0;
    VirtualProtect(Page(kPageNoAccess1), sPageSize, PAGE_NOACCESS, &old);
    VirtualProtect(Page(kPageNoAccess3), sPageSize, PAGE_NOACCESS, &old);
    VirtualProtect(Page(kPageReadOnly), sPageSize, PAGE_READONLY, &old);
    VirtualProtect(Page(kPageNoAccess6), sPageSize, PAGE_NOACCESS, &old);
}

Instance* Find(BFInstanceRef inInstance)
{
    for (Instance& inst : sInstances)
        if (inst.live && (BFInstanceRef)&inst == inInstance)
            return &inst;
    return nullptr;
}

// The record a request code takes, built into outRecord; its size.
size_t BuildRecord(long inCode, long inKind, BYTE* outRecord)
{
    memset(outRecord, 0, 64);
    switch (inCode) {
        case kBFReq_GetSoundData: {
            sWave[0] = (float)kHOS_Unset;
            sSpectrum[0] = (float)kHOS_Unset;
            BF_GetSoundData_Params p = {};
            p.waveformCapacity = 256;
            p.waveformScale = 1.0f;
            p.waveform = sWave;
            p.spectrumCapacity = 64;
            p.binsPerValue = 8;
            p.firstBin = 0;
            p.spectrum = sSpectrum;
            p.waveformCount = kHOS_Unset;
            p.spectrumCount = kHOS_Unset;
            if (inKind == kHOS_RecBadArrays) {
                p.waveform = (float*)Page(kPageNoAccess3);
                p.spectrum = (float*)(Page(kPageNoAccess3) + 64);
            } else if (inKind == kHOS_RecShortArrays) {
                p.waveform = (float*)(Page(kPageNoAccess6) - 4 * sizeof(float));
                p.spectrum = (float*)(Page(kPageNoAccess6) - 4 * sizeof(float));
            }
            memcpy(outRecord, &p, sizeof(p));
            return sizeof(p);
        }
        case kBFReq_FullscreenPrefs: {
            BFFullscreenRes r = {800, 600, 16, 0};
            memcpy(outRecord, &r, sizeof(r));
            return sizeof(r);
        }
        case kBFReq_GetCoverArt:
            return sizeof(BFImageRef);   // zeroed
        case kBFReq_ReleaseCoverArt:
            memcpy(outRecord, &sImage, sizeof(sImage));
            return sizeof(BFImageRef);
        case kBFReq_GetPlayState: {
            long unset = kHOS_Unset;
            memcpy(outRecord, &unset, sizeof(unset));
            return sizeof(long);
        }
    }
    return 16;
}

void CallBack(Instance* inInst, const HOS_Script& inScript)
{
    BYTE built[64];
    size_t size = BuildRecord(inScript.code, inScript.recordKind, built);
    BYTE* record = nullptr;     // where the record is, when the engine can read it back
    size_t readable = size;
    long arg1 = 0;
    DWORD old = 0;

    switch (inScript.recordKind) {
        case kHOS_RecValue:
            arg1 = inScript.value;
            break;
        case kHOS_RecGood:
        case kHOS_RecBadArrays:
        case kHOS_RecShortArrays:
            // "GArt" and "RArt" share the engine's one image record.
            record = (inScript.code == kBFReq_GetCoverArt || inScript.code == kBFReq_ReleaseCoverArt)
                         ? (BYTE*)&sImage : sGood;
            memcpy(record, built, size);
            break;
        case kHOS_RecMisaligned:
            record = sMisaligned + 1;
            memcpy(record, built, size);
            break;
        case kHOS_RecUnmapped:
            arg1 = 0x10;
            break;
        case kHOS_RecNoAccess:
            arg1 = (long)Page(kPageNoAccess3);
            break;
        case kHOS_RecStraddling:
            record = Page(kPageNoAccess3) - 4;
            readable = 4;
            memcpy(record, built, 4);
            break;
        case kHOS_RecReadOnly:
            record = Page(kPageReadOnly);
            VirtualProtect(record, sPageSize, PAGE_READWRITE, &old);
            memcpy(record, built, size);
            VirtualProtect(record, sPageSize, PAGE_READONLY, &old);
            break;
        case kHOS_RecKeptCopy:
            sKeptCopy = sKeptImage;
            record = (BYTE*)&sKeptCopy;
            break;
    }
    if (record != nullptr)
        arg1 = (long)record;

    long result = inInst->callback(inInst->hostRef, inScript.code, arg1, 0);

    if (inScript.code == kBFReq_GetCoverArt && record == (BYTE*)&sImage)
        sKeptImage = sImage;

    HOS_Result* out = (sNumResults < kMaxResults) ? &sResults[sNumResults++] : nullptr;
    if (out == nullptr)
        return;
    memset(out, 0, sizeof(*out));
    out->code = inScript.code;
    out->recordKind = inScript.recordKind;
    out->result = result;
    out->depth = sDepth;
    if (record != nullptr) {
        size_t n = readable < sizeof(out->after) ? readable : sizeof(out->after);
        memcpy(&out->after, record, n);
    }
    if (inScript.code == kBFReq_GetSoundData) {
        out->firstWave = sWave[0];
        out->firstSpectrum = sSpectrum[0];
    }
}

// Runs the scripts due at this point; a one-shot script is used up before it runs,
// so a host that calls the engine again from its answer does not loop.
void RunScripts(long inAt, BFInstanceRef inInstance, long inMessage = 0)
{
    Instance* inst = Find(inInstance);
    if (inst == nullptr || inst->callback == nullptr)
        return;
    for (int i = 0; i < sNumScripts; ++i) {
        const HOS_Script& s = sScripts[i];
        if (sUsed[i] || s.at != inAt || (inAt == kHOS_AtCommand && s.message != 0 && s.message != inMessage))
            continue;
        if (!s.repeat)
            sUsed[i] = true;
        HOS_Script script = s;
        CallBack(inst, script);
    }
}

int LiveInstances()
{
    int n = 0;
    for (const Instance& inst : sInstances)
        n += inst.live ? 1 : 0;
    return n;
}

long CreateInstance(BFInstanceRef* outInstance, long, BFCallbackProc inCallback, void* inRef, const char*)
{
    ++sCounts.create;
    BFInstanceRef made = nullptr;
    if (sMakesInstance) {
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
    return sCreateResult;
}

long ReleaseInstance(BFInstanceRef inInstance)
{
    ++sCounts.release;
    RunScripts(kHOS_AtRelease, inInstance);
    if (Instance* inst = Find(inInstance))
        *inst = Instance();
    return 0;
}

long SetPort(BFInstanceRef inInstance, void*, const BFRect*, unsigned long)
{
    ++sCounts.setPort;
    RunScripts(kHOS_AtSetPort, inInstance);
    return 0;
}

long StopOutput(BFInstanceRef inInstance)
{
    ++sCounts.stopOutput;
    RunScripts(kHOS_AtStopOutput, inInstance);
    return 0;
}

// Misbehaviour that only a process of its own survives, picked by the environment
// variable HOS_BRIDGE_MODE of the process that runs the engine (a bridge process cannot
// be scripted through the setters): "crash" faults in RenderFcn, "hang" never returns
// from it (after setting the event named by HOS_BRIDGE_SIGNAL, when there is one),
// "outside" calls back "PSta" from a thread of its own during the first frame and
// answers the second frame with what that call-back got.
char sBridgeMode[16];
HANDLE sOutsideThread;
long sOutsideResult;
Instance* sOutsideInstance;

DWORD WINAPI CallBackOutside(LPVOID)
{
    static long state;
    sOutsideResult = sOutsideInstance->callback(sOutsideInstance->hostRef, bf_fourcc("PSta"), (long)&state, 0);
    return 0;
}

// A delay to answer, or -1 to behave as usual.
long BridgeMisbehaviour(BFInstanceRef inInstance)
{
    if (strcmp(sBridgeMode, "crash") == 0) {
        long* volatile unmapped = reinterpret_cast<long*>(0x10);   // the lowest 64 KB are never mapped
        *unmapped = 1;
    }
    if (strcmp(sBridgeMode, "hang") == 0) {
        char name[128];
        DWORD len = GetEnvironmentVariableA("HOS_BRIDGE_SIGNAL", name, sizeof(name));
        if (len > 0 && len < sizeof(name)) {
            HANDLE signal = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
            if (signal != nullptr) {
                SetEvent(signal);
                CloseHandle(signal);
            }
        }
        Sleep(INFINITE);
    }
    if (strcmp(sBridgeMode, "outside") == 0) {
        if (sOutsideThread == nullptr) {
            sOutsideInstance = Find(inInstance);
            if (sOutsideInstance != nullptr)
                sOutsideThread = CreateThread(nullptr, 0, CallBackOutside, nullptr, 0, nullptr);
            return kDefaultDelay;
        }
        WaitForSingleObject(sOutsideThread, INFINITE);
        return sOutsideResult;
    }
    return -1;
}

// Call-backs made here see depth 1 in the outermost call, 2 and more when nested.
long Render(BFInstanceRef inInstance, long, unsigned long)
{
    ++sCounts.render;
    if (sBridgeMode[0] != 0) {
        long delay = BridgeMisbehaviour(inInstance);
        if (delay != -1)
            return delay;
    }
    long at = sDepth == 0 ? kHOS_AtRender : kHOS_AtNestedRender;
    if (++sDepth > sCounts.maxRenderDepth)
        sCounts.maxRenderDepth = sDepth;
    RunScripts(at, inInstance);
    --sDepth;
    return sDelay;
}

long Command(BFInstanceRef inInstance, long inMessage, long inArg1, long)
{
    ++sCounts.command;
    if (inMessage == kBFMsg_Track && inArg1 != 0) {
        memcpy(&sLastTrack, (const void*)inArg1, sizeof(sLastTrack));
        ++sTracks;
    }
    RunScripts(kHOS_AtCommand, inInstance, inMessage);
    return 0;
}

}  // namespace

HOS_EXPORT long GetBFVisualAPI(long, BFVisualAPI** outAPI, long)
{
    ++sCounts.getAPI;
    MakePages();
    DWORD modeLen = GetEnvironmentVariableA("HOS_BRIDGE_MODE", sBridgeMode, sizeof(sBridgeMode));
    if (modeLen == 0 || modeLen >= sizeof(sBridgeMode))
        sBridgeMode[0] = 0;
    sTable.CreateInstanceFcn = CreateInstance;
    sTable.ReleaseInstanceFcn = ReleaseInstance;
    sTable.SetPortFcn = SetPort;
    sTable.StopOutputFcn = StopOutput;
    sTable.RenderFcn = Render;
    sTable.CommandFcn = Command;
    switch (sDescKind) {
        case kHOS_DescNamed:
            sDesc.displayName = sName;
            sTable.EngineDesc = &sDesc;
            break;
        case kHOS_DescNull:
            sTable.EngineDesc = nullptr;
            break;
        case kHOS_DescNullName:
            sDesc.displayName = nullptr;
            sTable.EngineDesc = &sDesc;
            break;
        case kHOS_DescUnterminated:
            sDesc.displayName = (const char*)(Page(kPageNoAccess1) - (sizeof(kUnterminated) - 1));
            sTable.EngineDesc = &sDesc;
            break;
        case kHOS_DescUnreadable:
            sTable.EngineDesc = (const BFEngineDesc*)Page(kPageNoAccess3);
            break;
        case kHOS_DescLong:
            for (int i = 0; i < 300; ++i)
                sLongName[i] = (char)('a' + i % 26);
            sLongName[300] = 0;
            sDesc.displayName = sLongName;
            sTable.EngineDesc = &sDesc;
            break;
    }
    if (outAPI != nullptr) {
        if (sTableKind == kHOS_TableGood)
            *outAPI = &sTable;
        else if (sTableKind == kHOS_TableNull)
            *outAPI = nullptr;
        else
            *outAPI = (BFVisualAPI*)Page(kPageNoAccess3);
    }
    return sGetAPIResult;
}

HOS_EXPORT long ReleaseBFVisualAPI(BFVisualAPI*)
{
    ++sCounts.releaseAPI;
    return 0;
}

HOS_EXPORT void HOS_Reset()
{
    sNumResults = 0;
    sNumScripts = 0;
    memset(sUsed, 0, sizeof(sUsed));
    for (Instance& inst : sInstances)
        inst = Instance();
    memset(&sCounts, 0, sizeof(sCounts));
    sDepth = 0;
    sGetAPIResult = 0;
    sTableKind = kHOS_TableGood;
    sDescKind = kHOS_DescNamed;
    sCreateResult = 0;
    sMakesInstance = true;
    sDelay = kDefaultDelay;
    memset(&sImage, 0, sizeof(sImage));
    memset(&sKeptImage, 0, sizeof(sKeptImage));
    memset(&sLastTrack, 0, sizeof(sLastTrack));
    sTracks = 0;
}

HOS_EXPORT int HOS_LastTrack(BFTrackInfo* outTrack)
{
    if (outTrack != nullptr)
        *outTrack = sLastTrack;
    return sTracks;
}

HOS_EXPORT void HOS_SetTable(long inResult, long inTableKind)
{
    sGetAPIResult = inResult;
    sTableKind = inTableKind;
}

HOS_EXPORT void HOS_SetDesc(long inDescKind)
{
    sDescKind = inDescKind;
}

HOS_EXPORT void HOS_SetCreate(long inResult, bool inMakesInstance)
{
    sCreateResult = inResult;
    sMakesInstance = inMakesInstance;
}

HOS_EXPORT void HOS_SetDelay(long inMS)
{
    sDelay = inMS;
}

HOS_EXPORT void HOS_AddScript(const HOS_Script* inScript)
{
    // Scripts used up make room; the others keep their order.
    int kept = 0;
    for (int i = 0; i < sNumScripts; ++i) {
        if (!sUsed[i]) {
            sScripts[kept] = sScripts[i];
            sUsed[kept] = false;
            ++kept;
        }
    }
    sNumScripts = kept;
    if (inScript != nullptr && sNumScripts < kMaxScripts) {
        sUsed[sNumScripts] = false;
        sScripts[sNumScripts++] = *inScript;
    }
}

HOS_EXPORT int HOS_ResultCount()
{
    return sNumResults;
}

HOS_EXPORT bool HOS_GetResult(int inIndex, HOS_Result* outResult)
{
    if (inIndex < 0 || inIndex >= sNumResults || outResult == nullptr)
        return false;
    *outResult = sResults[inIndex];
    return true;
}

HOS_EXPORT void HOS_GetCounts(HOS_Counts* outCounts)
{
    if (outCounts == nullptr)
        return;
    *outCounts = sCounts;
    outCounts->liveInstances = LiveInstances();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD inReason, LPVOID)
{
    if (inReason == DLL_PROCESS_DETACH && sPages != nullptr) {
        VirtualFree(sPages, 0, MEM_RELEASE);
        sPages = nullptr;
    }
    return TRUE;
}
