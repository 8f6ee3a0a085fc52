// An engine session run in a bridge process (PolarLightsBridge32.exe, in bridge/), for a
// plug-in that cannot load the engine library itself (a 32-bit engine in a 64-bit player).
// To the plug-in's host it is the engine's table: the entry points forward each call to the
// bridge and wait for its answer, serving the engine's call-backs to the host inside
// that call. A bridge that dies, stops answering (2 s for a call, 10 s to load the
// engine or make an instance) or answers outside the rules is ended: from then on the
// table answers every call without an engine, its instances count as released, and no
// process, handle or thread is left. Player thread only, like the engine's table.
#pragma once

#include <windows.h>

#include "BFBridgeChannel.h"
#include "BFBridgePicture.h"
#include "BFBridgeProcess.h"
#include "BFFileSpec.h"
#include "BFVisualAPI.h"

// How a session's bridge stopped.
enum BFBridgeEnding {
    kBFBridgeNotEnded = 0,
    kBFBridgeEndedAsked,      // End, or the engine failed to load
    kBFBridgeEndedDied,       // the bridge's process ended by itself
    kBFBridgeEndedHung,       // no answer in time
    kBFBridgeEndedNonsense    // a message outside the rules
};

class BFBridgeSession {
public:
    // Sessions a process can hold at once.
    static constexpr int kMaxSessions = 4;
    // What RenderFcn answers once the bridge is gone: the host keeps a slow pace.
    static constexpr long kIdleDelayMS = 100;
    static constexpr DWORD kCallTimeoutMS = 2000;
    static constexpr DWORD kStartTimeoutMS = 10000;

    BFBridgeSession();
    ~BFBridgeSession();   // ends the session
    BFBridgeSession(const BFBridgeSession&) = delete;
    BFBridgeSession& operator=(const BFBridgeSession&) = delete;

    // Starts the bridge program inBridge and has it load the engine library inLibrary.
    // 0 with API() set; the engine's own error when it does not load; otherwise a
    // framework error code, with nothing left running.
    long Start(const BFFileSpec& inBridge, const BFFileSpec& inLibrary);
    // Asks the bridge to release what the host left and to quit, and lets go of it.
    void End();

    // Started and not ended (its bridge may have failed since).
    bool IsOpen() const { return mIndex >= 0; }
    // The bridge answers.
    bool Running() const { return mRunning; }
    BFBridgeEnding Ending() const { return mEnding; }
    BFVisualAPI* API() { return IsOpen() ? &mTable : nullptr; }
    const char* EngineName() const { return mName; }
    // The bridge's process, while it runs (tests end it from outside).
    DWORD BridgeProcessId() const { return mProcess.Id(); }
    const wchar_t* ChannelName() const { return mChannel.Name(); }
    // The system's error code when the last Start could not make the channel or the
    // process (0 otherwise): the framework's code alone may not tell which call failed.
    DWORD StartSystemError() const { return mStartSystemError; }

    // The table's entry points.
    long CreateInstance(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback, void* inRef,
                        const char* inHostDesc);
    long ReleaseInstance(BFInstanceRef inInstance);
    long SetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags);
    long StopOutput(BFInstanceRef inInstance);
    long Render(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags);
    long Command(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2);

    // The session a table slot belongs to (the entry points find theirs by it).
    static BFBridgeSession* At(int inIndex);
    // "PolarLightsBridge32.exe" in the folder of the module this code is linked into
    // (the plug-in's DLL: the bridge is installed beside each 64-bit plug-in).
    static long ProgramBesideThisModule(BFFileSpec* outProgram);

private:
    struct Instance {
        bool            live;
        bool            creating;
        BFCallbackProc  callback;
        void*           ref;
        HDC             dc;          // device-context output: where the picture goes
        int             dcX;
        int             dcY;
        BFBridgePicture picture;
    };
    // A picture the host lent, kept until the engine gives it back or its instance goes.
    struct Loan {
        uint32_t   id;    // 0: free
        int        slot;
        BFImageRef image;
    };
    static const int kMaxLoans = 16;

    // Sends a request and waits for its answer, serving call-backs meanwhile. 0 with
    // the answer, or an error when the bridge failed (and the session is given up).
    long Call(uint32_t inCode, const int64_t inArgs[4], uint32_t inPayloadSize, DWORD inTimeoutMS,
              BFBridgeHeader* outAnswer);
    void Dispatch(const BFBridgeHeader& inCallback);
    long DispatchSound(Instance& inInst, const BFBridgeHeader& inCallback, uint32_t* outSize);
    long DispatchCoverArt(Instance& inInst, int inSlot, int64_t* outArgs, uint32_t* outSize);
    void Fail(BFBridgeEnding inEnding);
    int SlotOf(BFInstanceRef inInstance) const;
    void GiveBackLoans(int inSlot);
    void Forget(int inSlot);

    int             mIndex;      // in the session table; -1 when not open
    bool            mRunning;
    BFBridgeEnding  mEnding;
    DWORD           mStartSystemError;
    BFBridgeChannel mChannel;
    BFBridgeProcess mProcess;
    uint32_t        mSequence;
    int             mDepth;       // requests waiting for their answers
    int             mInCallback;  // of those, the ones serving a call-back now
    uint32_t        mNextLoan;
    uint32_t        mNextPicture;
    Instance        mInstances[kBFBridgeMaxInstances];
    Loan            mLoans[kMaxLoans];
    char            mName[128];
    BFEngineDesc    mDesc;
    BFVisualAPI     mTable;
};
