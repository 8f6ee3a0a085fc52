// iPlugin: the visual host of the iTunes plug-in. A BFVisualHost that takes its audio,
// track text and cover art from the player, hands the player's port (or view) window to
// the engine and asks the player for full screen. One exists per activation of the
// visualizer; the message handler of the set the player speaks (iPlugin_BFVisualAPI.cpp for
// 10.5, iPluginViewHandler.cpp for the newer set) creates it on "init" and destroys it on
// "clr ".
#pragma once

#include <windows.h>

#include "BFIntList.h"
#include "BFVisualAPISession.h"
#include "BFVisualHost.h"
#include "UtilStr.h"
#include "iPluginCoverArt.h"
#include "iTunesPlayerOps.h"
#include "iTunesVisualAPI.h"

// The settings record the player stores for the plug-in ("sprf"/"gprf"), little-endian.
struct iPluginPrefs {
    unsigned long mSize;        // kiPluginPrefsSize when the record holds settings, else 0
    long          mWidth;       // preferred full-screen width
    long          mHeight;      // preferred full-screen height
    short         mBitDepth;    // preferred full-screen bit depth
    short         mReserved;    // the engine's fourth BFFullscreenRes value, carried unchanged
    long          mZero;        // written as 0
    unsigned char mUnused[12];
};
static_assert(sizeof(iPluginPrefs) == 32, "settings record");
static_assert(offsetof(iPluginPrefs, mWidth) == 4 && offsetof(iPluginPrefs, mHeight) == 8 &&
              offsetof(iPluginPrefs, mBitDepth) == 12 && offsetof(iPluginPrefs, mReserved) == 14 &&
              offsetof(iPluginPrefs, mZero) == 16 && offsetof(iPluginPrefs, mUnused) == 20,
              "settings record layout");

constexpr unsigned long kiPluginPrefsSize = 32;
constexpr long kiPluginMinPrefsDim = 100;     // stored sizes below this are implausible
// mDisplayID before any display was examined (the next look detects the modes whatever it
// finds); also the first mLastDisplayCheck.
constexpr long kiPluginNoDisplay = 0x8000000;

class iPlugin : public BFVisualHost {
public:
    iPlugin();
    ~iPlugin() override;

    // "init" for either set: inPlugin, or a new object when it is null, started for the
    // player. Null with the status on failure (a new object is then deleted again).
    static iPlugin* Initialize(iPlugin* inPlugin, void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet,
                               long* outStatus);
    // "init" steps 2 to 5 for either set: the player's procedure, the stored settings, the
    // full-screen options and the engine session. kITFileNotFound without an engine.
    long Start(void* inAppCookie, ITAppProcPtr inAppProc, ITMessageSet inSet);
    // Gives the object the engine's table, starting the engine session when it has none.
    bool AttachEngine();
    // The idle message's work: a frame while nothing plays (when inMayDraw), the display
    // tracking and the release of an instance that has had no output for 20 seconds.
    void Idle(bool inMayDraw);
    // "clr ": stores the settings when they are valid, then deletes the object.
    void Close();

    // Empties the six track strings (so the next instance hears the track), then releases.
    void ReleaseInstance() override;
    // Releases the instance, detaches from the engine and ends its session (the engine
    // library is unloaded). The next "show" starts the session again.
    void EndEngine();
    // Engine's "FSHt": asks the player to switch; kBFErrFailed when it refuses.
    long SetFullscreen(bool inFullscreen) override;
    // Engine's "GArt"/"RArt": the player's cover-art handle is lent until "RArt" (or
    // until the instance is released); a "GArt" while it is out lends it again.
    long GetCoverArt(BFImageRef* outImage) override;
    long ReleaseCoverArt(BFImageRef* ioImage) override;

    // "vrnd" (with data) and "null" (without): draws when the engine's delay has passed,
    // else keeps a copy of the data while playing. Allocates nothing.
    void RenderMyFrame(const RenderVisualData* inData);
    // "vply" (inForce), "ctrk", and after a new instance (both null: the remembered ones).
    void ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream, bool inForce);
    // "vstp": the remembered track and stream information is forgotten.
    void ForgetTrackInfo();

    // "show"/"swin": hands the port to the engine, creating the instance on the first one.
    long ChangeVisualPort(void* inPort, const Rect* inRect, bool inFullscreen);
    long ChangeVisualPort(void* inPort, const BFRect* inRect, bool inFullscreen);

    // The newer set's view. "Vact": the view (its whole client area) becomes the port and
    // the player is asked for the cover art. "Vdct": the view gets its own procedure back
    // and output stops. "Vmov"/"Vfrm": the view's client area is handed over again.
    void ActivateView(HWND inView, bool inFullscreen);
    void DeactivateView();
    void ViewChanged();
    // "Vpls": the pulse rate in Hz for the engine's frame delay, twice its frame rate
    // (1 to 120), or inCurrent while nothing is drawn.
    unsigned long PulseRate(unsigned long inCurrent) const;
    // "Vdrw": a full redraw, then a frame at once (without sound).
    void DrawNow();
    // "Vart": the player's picture bytes, copied. An engine that already asked for the
    // picture of the current track hears the track again, so that it asks once more.
    void TakeCoverArt(const void* inBytes, unsigned long inSize);
    // "rart" (newer set): the player answers later with "Vart".
    void RequestCoverArt();
    // "dchn": the display of the view (or the player's window) examined again at once.
    void DisplayChanged();
    // Tells the player which full-screen mode to use ("sfop"); kBFErrUnknown on refusal.
    long SetFullscreenRes(int inWidth, int inHeight, int inBitDepth);
    // The idle message's display tracking: at most every 400 ms, or at once after the
    // clock went back; a new display gets its modes and the stored resolution again.
    void CheckDisplay();

    static LRESULT CALLBACK iPluginWndProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam);
    // Gives the port window we subclassed its own procedure back (unless someone
    // replaced ours since). For a library about to go while the player skipped the
    // visual "clr ": the entry point's "clr " and the unload of the library.
    static void GiveBackPortWindow();

protected:
    long DoCallback(long inCode, long inArg1, long inArg2) override;
    // Engine's "GetS" during a frame: the player's bytes become the engine's floats.
    long GetSoundData(BF_GetSoundData_Params* ioParams) override;

    // Looks at the port window when it is alive, else the player's main window.
    HWND DisplayWindow() const;
    // Detects the display's 32-bit modes when the display differs from the last one.
    // Returns whether it did.
    bool UpdateDisplay(HWND inWind);
    // Gives a live window the procedure ours replaced, unless someone replaced ours;
    // then no window is subclassed any more.
    static void RestoreWndProc(HWND inWind);
    // The view's client area as the port rectangle; false when the view is no window.
    bool ViewRect(BFRect* outRect) const;
    // Unlocks and disposes of the lent cover-art handle, if one is out.
    void GiveBackCoverArt();

public:
    void*              mAppCookie;
    ITAppProcPtr       mAppProc;
    ITMessageSet       mMessageSet;      // the set the player registered us with
    long               mLastRenderTime;
    const unsigned char* mWaveform0;
    const unsigned char* mWaveform1;
    const unsigned char* mSpectrum0;
    const unsigned char* mSpectrum1;
    RenderVisualData   mRenderData;
    iPluginPrefs       mPrefs;
    UtilStr            mCurTitle;
    UtilStr            mCurArtist;
    UtilStr            mCurAlbum;
    UtilStr            mNewTitle;
    UtilStr            mNewArtist;
    UtilStr            mNewAlbum;
    ITTrackInfo        mLastTrackInfo;
    bool               mHasLastTrackInfo;
    ITStreamInfo       mLastStreamInfo;
    bool               mHasLastStreamInfo;
    long               mLastTrackNotify;
    Handle             mLentCoverArt;    // the cover-art handle the engine holds, or null (10.5)
    iPluginCoverArt    mCoverArt;        // the picture bytes of the newer set
    bool               mArtAskedSinceTrack;  // "GArt" came after the last "Trck"
    HWND               mView;            // the newer set's view while active, else null
    bool               mViewFullscreen;
    BFVisualAPISession mEngineSession;
    BFIntList          mDisplayModes;
    long               mDisplayID;
    long               mLastDisplayCheck;

    // The iPlugin the window procedure serves, the procedure it replaced, and the window
    // that procedure belongs to (still known after output stopped and mOutputWind went).
    static iPlugin* sPlugin;
    static WNDPROC  sPrevWndProc;
    static HWND     sSubclassedWind;
};

// The 97-character description of this host given to the engine's CreateInstanceFcn.
extern const char kiPluginHostDesc[];
