// WMPVisualHost: drives the one engine instance of a Media Player or Media Center
// process. It finds and starts the engine itself, paces frames from a redraw timer of
// its own on the player's window (or draws on each windowless Render), keeps the last
// audio block, the track record and the cover-art bytes, answers the engine's
// call-backs and turns the player's window messages into engine messages. Every
// CNebulon_WMP effects object of the process shares it (AcquireShared/ReleaseShared);
// all of it runs on the player's interface thread.
#pragma once

#include <windows.h>

#include "BFFileSpec.h"
#include "BFVisualAPI.h"
#include "BFRedrawTimer.h"
#include "BFVisualAPISession.h"
#include "UtilStr.h"
#include "WMPInterfaces.h"

constexpr int kWMPNumTimerSlots = 8;
constexpr UINT_PTR kWMPTimerIDBase = 100;   // the host in slot i runs timer 100 + i
constexpr int kWMPNumLevels = 1024;         // entries per channel of a TimedLevel block

class WMPVisualHost {
public:
    WMPVisualHost();
    virtual ~WMPVisualHost();        // runs EndEngine

    // The process's shared host with one more reference, made when there is none yet;
    // null when it cannot be made.
    static WMPVisualHost* AcquireShared();
    // Gives one reference back; the last ends the engine and deletes the host.
    void ReleaseShared();

    // What the effects object tells the host between frames: the player's full-screen
    // state (used at the next window hand-over), a full redraw on the next frame, and
    // the current preset.
    void SetPlayerFullscreen(bool inFullscreen) { mFullscreen = inFullscreen; }
    void RequestRefresh() { mRefreshPending = true; }
    void SetPreset(long inPreset) { mPreset = inPreset; }
    long Preset() const { return mPreset; }
    // The window output goes to, or null.
    HWND OutputWindow() const { return mOutputWind; }

    // Finds the engine ("Polar Lights", else one beside the executable) and starts the
    // session; a framework error code.
    virtual long StartEngine();
    // Releases the instance and ends the session.
    virtual void EndEngine();

    // The engine's table, starting the engine first when that has not been reached yet.
    BFVisualAPI* GetAPI();
    void CreateEngineInstance();
    void ReleaseEngineInstance();

    // Window output driven by the redraw timer; null stops window output.
    void SetOutputWindow(HWND inWind);
    // One timer-driven frame.
    void RedrawTick();
    // Windowless output: draws one frame into the device context.
    void RenderToDC(const BFRect& inRect, HDC inDC);

    // Audio intake (play state 10, 11 or 12; null levels only update the state).
    void UpdateAudio(long inPlayState, const TimedLevel* inLevels);
    // Keyboard, mouse and paint messages; S_OK when handled (result stored when the
    // pointer is non-null), S_FALSE when the player should handle the message.
    HRESULT OnWindowMessage(UINT inMsg, WPARAM inWParam, LPARAM inLParam, LRESULT* outResult);

    // Media change: rebuilds the track record and cover art and sends "Trck". Null:
    // an empty record and no cover art.
    void NewMedia(IWMPMedia* inMedia);
    // "Trck" with mTrackInfo, when there is an instance.
    void SendTrackInfo();
    // mCoverArt = the bytes at the location (a URL is downloaded); 0 or an error code.
    long LoadCoverArt(const BFFileSpec& inLocation);

    // The call-back handed to CreateInstanceFcn; inRef is the host.
    static long WMPCallbackFcn(void* inRef, long inCode, intptr_t inArg1, intptr_t inArg2);

    // The process-wide host shared by the effects objects; null when none exists.
    static WMPVisualHost* sCurrentHost;
    // The redraw-timer table: entry i is the host that runs timer 100 + i, or null.
    static WMPVisualHost* sTimerTable[kWMPNumTimerSlots];
    // Kills every redraw timer of the table and empties it (the library is about to go).
    static void StopAllRedrawTimers();

    // The two host description texts, 97 characters each.
    static const char kMediaPlayerDesc[];
    static const char kMediaCenterDesc[];

protected:
    static void CALLBACK RedrawTimerProc(HWND inWind, UINT inMsg, UINT_PTR inID, DWORD inTime);
    long DoCallback(long inCode, intptr_t inArg1, intptr_t inArg2);
    // The answers to the engine's requests (BFEngineRequests.h): full screen is asked of
    // the player, the cover-art bytes stay the host's ("RArt" reads nothing), "FSPr" is
    // not answered.
    template <class Host> friend long BFAnswerEngineRequest(Host&, long, intptr_t);
    static constexpr bool kAnswersFullscreenPrefs = false;
    static constexpr bool kReadsReleasedImage = false;
    long SetFullscreen(bool inEnter);
    long GetCoverArt(BFImageRef* ioImage);
    long ReleaseCoverArt(BFImageRef* ioImage);
    long GetSoundData(BF_GetSoundData_Params* ioParams);
    long GetPlayState() const { return mPlayState; }
    // Kills this host's redraw timer and frees its table entry, if it has one.
    void DropTimer();

    // A tick in progress. The engine's call-backs can reach the player, which may delete
    // the host before the engine returns; the destructor marks the ticks of its host, so
    // a tick touches nothing more once its host is gone.
    struct TickGuard {
        explicit TickGuard(WMPVisualHost* inHost);
        ~TickGuard();
        WMPVisualHost* mHost;
        TickGuard*     mOuter;
        bool           mHostDeleted;
    };
    static TickGuard* sTicks;   // innermost first
    // The two cover-art searches of NewMedia.
    void LoadEmbeddedPicture(IWMPMedia* inMedia);
    void LoadAlbumArtFiles(IWMPMedia* inMedia);

private:
    // The tests' one look inside: every field, by reference.
    friend struct WMPHostFields;

    long               mFrameDelay;
    long               mRefCount;
    BFVisualAPISession mSession;
    BFFileSpec         mEngineLib;
    UtilStr            mEngineName;
    bool               mEngineFound;
    long               mTimerSlot;
    long               mPreset;
    bool               mSessionStarted;
    BFInstanceRef      mInstance;
    long               mWave[kWMPNumLevels];
    long               mSpectrum[kWMPNumLevels];
    UtilStr            mCoverArt;
    BFTrackInfo        mTrackInfo;
    long               mSubFrame;
    BFRect             mOutRect;
    bool               mRefreshPending;
    bool               mOutputChanged;
    bool               mFullscreen;
    bool               mPlaying;
    long               mPlayState;
    DWORD              mPlayStateTime;
    bool               mAudioSettled;
    HWND               mOutputWind;
    HDC                mOutputDC;
    bool               mMediaCenter;
};
