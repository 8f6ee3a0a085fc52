// Test interface of HostileEngine.dll, a visual engine that breaks the rules of the
// engine contract on request: a failing or missing table, a description record that is
// null or whose name runs into memory that cannot be read, no instance, odd frame delays,
// and call-backs with null, misaligned, unreadable, read-only or half-mapped records,
// unknown codes, at the wrong time or from inside a nested call. Each misbehaviour is
// picked by a setter before the host loads the engine (binding the same file gives the
// same module); the host's answers are logged. HostileEngineBare.dll, built from the
// same source, exports nothing at all.
#pragma once

#include <windows.h>
#include <vector>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

// The table GetBFVisualAPI hands out.
enum : long {
    kHOS_TableGood = 0,
    kHOS_TableNull,         // no table (the answer is still the scripted one)
    kHOS_TableUnreadable    // an address in a page the process cannot read
};

// What EngineDesc points to.
enum : long {
    kHOS_DescNamed = 0,     // a record naming "Hostile Engine"
    kHOS_DescNull,          // EngineDesc is null
    kHOS_DescNullName,      // a record whose name pointer is null
    kHOS_DescUnterminated,  // "Unterminated" in the last 12 bytes of a page; the next page is no-access
    kHOS_DescUnreadable,    // EngineDesc itself points into a no-access page
    kHOS_DescLong           // a terminated name of 300 letters 'a' to 'z' repeated
};

// When a scripted call-back is made.
enum : long {
    kHOS_AtRender = 1,      // in RenderFcn, outermost call
    kHOS_AtNestedRender,    // in RenderFcn called while another RenderFcn is running
    kHOS_AtCommand,         // in CommandFcn (message filter: HOS_Script::message, 0 = any)
    kHOS_AtSetPort,
    kHOS_AtStopOutput,
    kHOS_AtRelease          // in ReleaseInstanceFcn, before the instance is forgotten
};

// Where the record of a scripted call-back is.
enum : long {
    kHOS_RecValue = 0,      // arg1 = HOS_Script::value (0: a null record)
    kHOS_RecGood,           // a proper record in the engine's memory
    kHOS_RecMisaligned,     // the same record at an odd address
    kHOS_RecUnmapped,       // the address 0x10 (the lowest 64 KB are never mapped)
    kHOS_RecNoAccess,       // the start of a no-access page
    kHOS_RecStraddling,     // begins 4 bytes before the end of a page followed by a no-access page
    kHOS_RecReadOnly,       // a proper record in a read-only page
    kHOS_RecBadArrays,      // "GetS": a proper record whose float arrays point into a no-access page
    kHOS_RecShortArrays,    // "GetS": arrays with room for 4 floats before a no-access page
    kHOS_RecKeptCopy        // "RArt": a copy of the image record as the last "GArt" left it
};

const long kHOS_Unset = 0x7EADBEEF;   // count fields of "GetS" records before the host answers

struct HOS_Script {
    long at;          // kHOS_At...
    long message;     // kHOS_AtCommand: only this message (0: any)
    long code;        // the request code sent
    long recordKind;  // kHOS_Rec...
    long value;       // kHOS_RecValue
    int  repeat;      // 0: once; nonzero: every time
};

// One call-back the engine made, with the host's answer and, for records in the
// engine's own readable memory, the record as the host left it.
struct HOS_Result {
    long code;
    long recordKind;
    long result;
    int  depth;       // RenderFcn calls running at the time (0 outside, 2 when nested)
    float firstWave;       // "GetS" with a record of the engine's own: the first value of
    float firstSpectrum;   // each array after the host answered
    union {
        BF_GetSoundData_Params sound;
        BFImageRef             image;
        BFFullscreenRes        res;
        long                   playState;
    } after;
};

// Counters of the entry points the host called.
struct HOS_Counts {
    int getAPI;
    int releaseAPI;
    int create;
    int release;
    int setPort;
    int stopOutput;
    int render;
    int command;
    int liveInstances;
    int maxRenderDepth;   // most RenderFcn calls running at once
};

struct HostileEngine : doubles::DoubleLibrary {
    BFGetVisualAPIProc GetAPI = nullptr;
    void (*Reset)() = nullptr;                                 // everything back to a well-behaved engine
    void (*SetTable)(long inResult, long inTableKind) = nullptr;   // GetBFVisualAPI's answer and table
    void (*SetDesc)(long inDescKind) = nullptr;
    void (*SetCreate)(long inResult, bool inMakesInstance) = nullptr;
    void (*SetDelay)(long inMS) = nullptr;                     // RenderFcn's answer, default 10
    void (*AddScript)(const HOS_Script* inScript) = nullptr;   // up to 32 waiting
    int (*ResultCount)() = nullptr;
    bool (*GetResult)(int inIndex, HOS_Result* outResult) = nullptr;
    void (*GetCounts)(HOS_Counts* outCounts) = nullptr;
    // The last "Trck" record the engine was sent; returns how many came.
    int (*LastTrack)(BFTrackInfo* outTrack) = nullptr;

    // Binds the DLL at a build or install path (Unix paths are reached through drive Z:).
    bool Bind(const char* inPath)
    {
        lib = LoadLibraryW(doubles::NativePath(inPath).c_str());
        return lib != nullptr && Resolve(GetAPI, "GetBFVisualAPI") && Resolve(Reset, "HOS_Reset") &&
               Resolve(SetTable, "HOS_SetTable") && Resolve(SetDesc, "HOS_SetDesc") &&
               Resolve(SetCreate, "HOS_SetCreate") && Resolve(SetDelay, "HOS_SetDelay") &&
               Resolve(AddScript, "HOS_AddScript") && Resolve(ResultCount, "HOS_ResultCount") &&
               Resolve(GetResult, "HOS_GetResult") && Resolve(GetCounts, "HOS_GetCounts") &&
               Resolve(LastTrack, "HOS_LastTrack");
    }

    std::vector<HOS_Result> Results() const { return ReadLog(GetResult); }

    // The results of one request code, in order.
    std::vector<HOS_Result> ResultsOf(long inCode) const
    {
        std::vector<HOS_Result> out;
        for (const HOS_Result& r : Results())
            if (r.code == inCode)
                out.push_back(r);
        return out;
    }

    HOS_Counts Counts() const
    {
        HOS_Counts c = {};
        GetCounts(&c);
        return c;
    }

    // A call-back made at one point, once or every time.
    void Script(long inAt, long inCode, long inRecordKind, long inValue = 0, bool inRepeat = false,
                long inMessage = 0)
    {
        HOS_Script s = {inAt, inMessage, inCode, inRecordKind, inValue, inRepeat ? 1 : 0};
        AddScript(&s);
    }
};
