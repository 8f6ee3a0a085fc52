// One engine instance, made by CreateInstanceFcn for one host: its port, its pacing,
// what it knows of the music, the track and the cover art, and the two looks. Every
// entry point of the table reaches it through PLEngineExports.cpp. Each frame is drawn
// in bands of rows by the instance's workers (PLBandWorkers) while the host's thread
// waits for them inside RenderFcn.
//
// Keys it takes (anything else is answered 0, so the player gets it):
//   Space        switches between the two looks (open sky, lake)
//   F or f       asks the host for full screen or back ("FSHt"), unless the host
//                said FS=0 in its description
//   Escape       leaves full screen while in it
// A left click or double click moves the curtains' centre to the clicked point; the
// arrow keys ("Joys") nudge it.
#pragma once

#include <stdint.h>

#include "BFVisualAPI.h"
#include "PLAurora.h"
#include "PLBandWorkers.h"
#include "PLCoverArt.h"
#include "PLFramePacer.h"
#include "PLOutputPort.h"
#include "PLSoundLevels.h"
#include "PLSurface.h"
#include "PLTrackTitle.h"

class PLInstance {
public:
    // Null when memory is short.
    static PLInstance* Create(BFCallbackProc inCallback, void* inHostRef, const char* inHostDesc);
    // The instance behind a handle the host gave back; null for anything else.
    static PLInstance* FromRef(BFInstanceRef inRef);

    // The host may call the engine again from inside a call-back (a full-screen
    // request answered with a new port, a release while sound data is asked for).
    // Each entry point brackets its work with Enter/Leave; a release that comes in
    // the middle only marks the instance, and the outermost Leave destroys it.
    void Enter() { ++mDepth; }
    void Leave();
    void Release();

    long SetPort(void* inPort, const BFRect* inRect, unsigned long inFlags);
    long StopOutput();
    long Render(unsigned long inFlags);
    long Command(long inMessage, long inArg1, long inArg2);

private:
    PLInstance(BFCallbackProc inCallback, void* inHostRef, const char* inHostDesc);
    ~PLInstance();
    PLInstance(const PLInstance&) = delete;
    PLInstance& operator=(const PLInstance&) = delete;

    void Destroy();
    long CallHost(long inCode, long inArg1);
    void FetchCoverArt();
    bool PrepareSize(long inWidth, long inHeight);
    void ReleaseBuffers();
    void DrawFrame(double inTime);
    // Helper threads worth waking for a picture of this size.
    static int Helpers(long inWidth, long inHeight);
    static void ShapeBand(void* inInstance, long inBand, int inWorker);
    static void DrawBand(void* inInstance, long inBand, int inWorker);
    void RepaintLastFrame();

    long OnKey(long inChar, long inFlags);
    long OnMouse(long inWhere, long inFlags);
    long OnJoystick(long inID, long inDegrees);
    long OnTrack(long inRecord);

    uint32_t       mMagic;
    BFCallbackProc mCallback;
    void*          mHostRef;
    bool           mCanFullscreen;   // the host did not say FS=0
    int            mDepth;           // entry points running
    bool           mReleasePending;
    bool           mInRender;
    bool           mArtPending;      // ask for cover art on the next frame
    int            mLook;
    double         mLastFrameTime;
    long           mFailedWidth;     // a size the surface could not be made at
    long           mFailedHeight;
    bool           mHasFrame;        // the surface holds the last frame shown

    // The frame the bands are drawing, set before each pass.
    struct Frame {
        uint32_t* pixels;
        long      width, height;
        double    time;
        int       pass;
        bool      lastPass;
    };
    Frame          mFrame;

    PLBandWorkers  mWorkers;         // started with the instance, ended with it
    PLOutputPort   mPort;
    PLFramePacer   mPacer;
    PLSoundLevels  mSound;
    PLSurface      mSurface;
    PLAurora       mAurora;
    PLTrackTitle   mTitle;
    PLCoverArt     mArt;
};
