// The bridge side of a bridged engine session: PolarLightsBridge32.exe opens the channel
// it is named, loads the engine library the plug-in asks for, and serves the plug-in's
// calls into the engine one by one. Call-backs the engine makes during a call travel to
// the plug-in and back inside that call; the engine's records are checked here, where
// they live, and copied through the data area. A message that breaks the rules ends the
// process at once: the plug-in sees it gone and ends the session.
#pragma once

#include <windows.h>

#include "BFBridgeChannel.h"
#include "BFBridgePicture.h"
#include "BFVisualAPI.h"
#include "BFVisualAPISession.h"

class BFBridgeServer {
public:
    BFBridgeServer();
    ~BFBridgeServer();
    BFBridgeServer(const BFBridgeServer&) = delete;
    BFBridgeServer& operator=(const BFBridgeServer&) = delete;

    // Serves the channel of that name until the plug-in asks to quit (kBFBridgeExitDone)
    // or the channel cannot be opened (kBFBridgeExitUsage); the other endings do not return.
    int Run(const wchar_t* inChannelName);

private:
    // One instance of the engine, and the host its call-backs go to (the requests'
    // records are checked by BFAnswerEngineRequest, as in the players' hosts). "FSPr" is
    // forwarded whole, so that the host's own answer comes back.
    struct Slot {
        BFBridgeServer* server;
        int             index;
        bool            creating;   // inside CreateInstanceFcn: call-backs are already served
        bool            live;
        BFInstanceRef   instance;
        BFBridgePicture picture;

        static constexpr bool kAnswersFullscreenPrefs = false;
        static constexpr bool kReadsReleasedImage = true;
        long SetFullscreen(bool inEnter) { return server->SetFullscreen(*this, inEnter); }
        void SetFullscreenPrefs(const BFFullscreenRes&) {}
        long GetCoverArt(BFImageRef* ioImage) { return server->GetCoverArt(*this, ioImage); }
        long ReleaseCoverArt(BFImageRef* ioImage) { return server->ReleaseCoverArt(*this, ioImage); }
        long GetSoundData(BF_GetSoundData_Params* ioParams) { return server->GetSoundData(*this, ioParams); }
        long GetPlayState() const { return server->GetPlayState(*this); }
    };
    // A picture lent by the host: the bridge's copy of its bytes, until "RArt".
    struct Loan {
        uint32_t id;     // 0: free
        int      slot;
        void*    bytes;
    };
    static const int kMaxLoans = 16;

    static long BF_CDECL Callback(void* inRef, long inCode, long inArg1, long inArg2);
    long ForwardCallback(Slot& inSlot, long inCode, long inArg1, long inArg2);
    long SetFullscreen(Slot& inSlot, bool inEnter);
    long FullscreenPrefs(Slot& inSlot, const void* inRecord);
    long GetPlayState(const Slot& inSlot);
    long GetSoundData(Slot& inSlot, BF_GetSoundData_Params* ioParams);
    long GetCoverArt(Slot& inSlot, BFImageRef* ioImage);
    long ReleaseCoverArt(Slot& inSlot, BFImageRef* ioImage);
    // Sends a call-back of the current request and waits for its answer, serving the
    // requests the host makes meanwhile; returns the answer's header.
    void CallPlugin(uint32_t inCode, const int64_t inArgs[4], uint32_t inPayloadSize, BFBridgeHeader* outAnswer);

    // Waits for the plug-in's next message and reads it; the process ends when the
    // plug-in is gone or the message is malformed.
    void Receive(bool inPumpAll, BFBridgeHeader* outHeader);
    // One request, answered. False after "quit".
    bool Serve(const BFBridgeHeader& inRequest);
    long Load(const BFBridgeHeader& inRequest, uint32_t* outAnswerSize);
    long SetPort(Slot& inSlot, const BFBridgeHeader& inRequest);
    Slot* LiveSlot(const BFBridgeHeader& inRequest);
    void ReleaseSlot(Slot& ioSlot);
    // Ends the process: the channel is not to be trusted, or its peer is gone.
    [[noreturn]] static void Stop(int inExitCode);

    BFBridgeChannel    mChannel;
    BFVisualAPISession mSession;
    HANDLE             mPlugin;      // the plug-in's process
    bool               mLoaded;
    DWORD              mThread;      // the one that serves; call-backs come on it
    uint32_t           mLastSequence;
    uint32_t           mSequence[kBFBridgeMaxDepth];   // the requests being served, innermost last
    int                mDepth;
    uint32_t           mNextLoan;
    Slot               mSlots[kBFBridgeMaxInstances];
    Loan               mLoans[kMaxLoans];
    BFTrackInfo        mTrack;
    char               mHostText[kBFBridgeMaxHostText + 1];
};
