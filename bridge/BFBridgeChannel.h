// The shared section and the two events a plug-in and its bridge process talk through
// (layout in BFBridgeProtocol.h). The plug-in creates them per session under a fresh
// random name with the user's default access (a name that exists already is refused,
// never joined); the bridge opens them by the name it is given. One side writes a whole
// message and signals the other; each side copies a message's header out and checks it
// before it uses anything in it.
#pragma once

#include <windows.h>

#include "BFBridgeProtocol.h"

// How a wait for the peer ended.
enum BFBridgeWait {
    kBFBridgeArrived,     // the peer signalled: a message is there
    kBFBridgePeerGone,    // the peer's process ended
    kBFBridgeTimedOut
};

class BFBridgeChannel {
public:
    BFBridgeChannel();
    ~BFBridgeChannel();
    BFBridgeChannel(const BFBridgeChannel&) = delete;
    BFBridgeChannel& operator=(const BFBridgeChannel&) = delete;

    // Plug-in side: a new section and events. 0, or a framework error code.
    long Create();
    // Bridge side: those of the name a plug-in created.
    long Open(const wchar_t* inName);
    void Close();
    bool IsOpen() const { return mView != nullptr; }
    // The name the bridge is given; the events and pictures are named after it.
    const wchar_t* Name() const { return mName; }

    // The data area, where the next message's payload is put before Post.
    unsigned char* Data() const { return mView + kBFBridgeHeaderSize; }

    // Writes a message whose payload (inPayloadSize bytes) is at the data area's start,
    // and signals the peer.
    void Post(uint32_t inKind, uint32_t inCode, uint32_t inSequence, int32_t inResult,
              const int64_t inArgs[4], uint32_t inPayloadSize);
    // Writes that header as it is, and signals the peer.
    void PostHeader(const BFBridgeHeader& inHeader);
    // A header of this layout and version carrying those values.
    static BFBridgeHeader MakeHeader(uint32_t inKind, uint32_t inCode, uint32_t inSequence, int32_t inResult,
                                     const int64_t inArgs[4], uint32_t inPayloadSize);

    // Waits for the peer's signal, for its process (null: not watched) and at most
    // inTimeoutMS (INFINITE: no limit). Messages sent to this thread's windows by other
    // threads are delivered meanwhile (the peer's windows may be waiting on them);
    // with inPumpAll, posted messages are dispatched too.
    BFBridgeWait Wait(HANDLE inPeer, DWORD inTimeoutMS, bool inPumpAll);

    // The header as it is now, copied out, when it is well formed: this layout and
    // version, and a payload inside the data area. The copy is what the caller uses.
    bool Read(BFBridgeHeader* outHeader) const;
    // The payload of a header Read accepted.
    const unsigned char* Payload(const BFBridgeHeader& inHeader) const { return Data() + inHeader.payloadOffset; }

    // A header in the section is well formed (Read's check, for tests of the layout).
    static bool WellFormed(const BFBridgeHeader& inHeader);

private:
    long CreateNamed(const wchar_t* inName);

    wchar_t        mName[96];
    HANDLE         mSection;
    unsigned char* mView;
    HANDLE         mOwnEvent;    // the peer signals it
    HANDLE         mPeerEvent;   // this side signals it
};
