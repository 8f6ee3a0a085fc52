// Drives one visual engine instance for one player: creates and releases it, gives it
// a window or device context, paces frames (player calls or its own redraw timer),
// turns window messages and toolbox events into engine messages and answers the
// engine's call-backs. Player shells derive from it and override what only they know.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "BFRedrawTimer.h"
#include "BFTime.h"
#include "BFToolbox.h"
#include "BFVisualAPI.h"

class UtilStr;

class BFVisualHost {
public:
    BFVisualHost();
    virtual ~BFVisualHost();   // releases the instance

    // Releases any instance, then creates one with the host description text; success
    // shows only as a nonzero mInstance. Nothing without an engine table.
    virtual void CreateInstance(const char* inHostDesc);
    // Stops output and releases the instance; nothing without one.
    virtual void ReleaseInstance();

    // The player's answers; this class has none (kBFErrUnsupported).
    virtual long SetFullscreen(bool inFullscreen);
    virtual long GetPlayState() const;
    virtual void SetPlayState(long inState);
    virtual long GetCoverArt(BFImageRef* outImage);
    virtual long ReleaseCoverArt(BFImageRef* ioImage);

    // Asks the engine for a full redraw.
    virtual void Refresh();
    // Draws one frame; mFrameDelay becomes the engine's delay plus mExtraDelay.
    virtual void RenderFrame();

    // Output to a device context (windowless); stops the redraw timer.
    virtual void SetOutputDC(HDC inDC, bool inFullscreen);
    // Output to a window (redraw timer on it), or none with a null window.
    virtual void SetOutputWind(HWND inWind, unsigned long inFlags);
    virtual void StopOutput();

    // Window messages of the output window. Returns the message result and sets
    // outHandled when the caller must not pass the message on.
    virtual long OnWindowMessage(unsigned int inMsg, unsigned int inWParam, long inLParam,
                                 int& outHandled);

protected:
    // The engine's requests "FSHt", "FSPr", "GArt", "RArt", "GetS" and "PSta"; a record
    // that is null or cannot be read or written as needed is kBFErrBadParam and is
    // never passed on; other codes kBFErrUnsupported.
    virtual long DoCallback(long inCode, intptr_t inArg1, intptr_t inArg2);
    virtual long GetSoundData(BF_GetSoundData_Params* ioParams);
    // Arms the timer with the previous interval + 5 ms (never below 0), or kills it.
    virtual void SetRedrawTimerEnabled(bool inEnable);

    // How the engine's requests are answered (BFEngineRequests.h): "FSPr" is kept in
    // mFullscreenRes, an image given back is a record the shell reads.
    template <class Host> friend long BFAnswerEngineRequest(Host&, long, intptr_t);
    static constexpr bool kAnswersFullscreenPrefs = true;
    static constexpr bool kReadsReleasedImage = true;
    void SetFullscreenPrefs(const BFFullscreenRes& inRes) { mFullscreenRes = inRes; }

public:
    // A toolbox-style event from the player; true when the engine consumed it.
    bool HandleEvent(EventRecord& ioEvent);
    // Sends "Trck" with the three UTF-8 texts (each cut to 255 UTF-16 units).
    void OnNewTrack(const UtilStr& inTitle, const UtilStr& inArtist, const UtilStr& inAlbum,
                    intptr_t inArg);   // "Trck"'s second argument, pointer-sized
    // Seconds since output stopped, while an instance has no output; else 0.
    long NumSecsIdle() const;
    // Releases the instance and keeps the table; null detaches from the engine.
    void SpecifyEngine(BFVisualAPI* inAPI);

protected:
    static long BFCallbackFcn(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2);
    static void CALLBACK RedrawTimerProc(HWND inWind, UINT inMsg, UINT_PTR inID, DWORD inTime);

public:
    // Read and set directly by the player shells.
    BFInstanceRef   mInstance;
    BFVisualAPI*    mAPI;
    long            mFrameDelay;       // ms before the next frame
    long            mExtraDelay;       // ms added to every frame delay (subclasses)
    long            mTimerInterval;    // interval at the last arming; -1 = timer off
    bool            mFullscreen;
    long            mPlayState;
    bool            mWindowOutput;
    unsigned long   mOutputFlags;
    HWND            mOutputWind;
    HDC             mOutputDC;
    BFFullscreenRes mFullscreenRes;
    BFTime          mIdleStart;        // when output last stopped

    // Event time (ticks) of the last mouse-down seen by HandleEvent, shared by all hosts.
    static unsigned long sLastMouseDownTime;
};
