// The bridge program as a child of the player: started with the channel's name in a job
// object that ends it when the job's last handle closes (so with the player, whatever
// way the player ends), and ended at once when its session gives it up.
#pragma once

#include <windows.h>

#include "BFFileSpec.h"

class BFBridgeProcess {
public:
    BFBridgeProcess();
    ~BFBridgeProcess();   // kills it
    BFBridgeProcess(const BFBridgeProcess&) = delete;
    BFBridgeProcess& operator=(const BFBridgeProcess&) = delete;

    // Starts inProgram with the one argument inChannelName. 0, or a framework error code.
    long Start(const BFFileSpec& inProgram, const wchar_t* inChannelName);
    // Waits up to inMS for it to end by itself, then ends it and lets go of it.
    void Finish(DWORD inMS);
    void Kill() { Finish(0); }

    bool IsRunning() const { return mProcess != nullptr; }
    HANDLE Handle() const { return mProcess; }
    DWORD Id() const { return mId; }
    // Whether the job ends the process with the player (a player inside a job of its
    // own that forbids it runs the bridge without; the bridge also watches the player).
    bool InJob() const { return mInJob; }

private:
    HANDLE mProcess;
    HANDLE mJob;
    DWORD  mId;
    bool   mInJob;
};
