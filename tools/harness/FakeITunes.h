// A stand-in for the player: loads PolarLights_iTunes.dll by path, calls its one export
// and the handler it registers the way the player does, and answers the plug-in's
// requests through an application procedure that records every selector and record.
// It speaks the message set its version calls for (mPlayerVersion: 10.5 by default; the
// newer set from 10.7 on); the verbs Show, Hide, Render, Idle, Play and ChangeTrack send
// the message of the set the plug-in registered with. Answers are scripted through the
// public members. Used by tests/itunes and the stand-in host tool.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "iTunesPlayerOps.h"
#include "iTunesVisualAPI.h"
#include "iTunesVisualAPI107.h"

// One request the plug-in made of the player.
struct FakePlayerCall {
    void*                      cookie;
    unsigned long              selector;
    bool                       newerSet;   // the record came in the newer layout
    PlayerMessageInfo          info;       // 10.5: as received (outputs not yet filled)
    it107::PlayerMessageInfo   info107;    // newer set: as received
    std::vector<unsigned char> data;       // "sprf": the bytes handed over

    unsigned long MajorVersion() const { return newerSet ? info107.messageMajorVersion : info.messageMajorVersion; }
    unsigned long MinorVersion() const { return newerSet ? info107.messageMinorVersion : info.messageMinorVersion; }
    unsigned long InfoSize() const { return newerSet ? info107.messageInfoSize : info.messageInfoSize; }
    // The message in the union, whichever layout it came in.
    template <class T>
    const T& Message() const
    {
        return *reinterpret_cast<const T*>(newerSet ? (const void*)&info107.u : (const void*)&info.u);
    }
};

class FakeITunes {
public:
    FakeITunes();
    ~FakeITunes();

    // LoadLibrary of the DLL at a build path (a Unix path is reached through drive Z:)
    // and GetProcAddress("iTunesPluginMain").
    bool Load(const char* inBuildPath);
    // The entry point's "clr ", then FreeLibrary. Safe when not loaded.
    void Unload();
    // FreeLibrary alone, as a player that skips the entry point's "clr ".
    void FreeWithoutCleanup();
    HMODULE Module() const { return mLib; }

    // The entry point with any message; "init" carries this player's cookie and procedure.
    // The message's two outputs start as 0x5EED and 0x5EED0000 (kept in mLastMain).
    long Main(unsigned long inMessage);
    // The 10.5 handler the plug-in registered (null before a successful "rvis").
    VisualPluginProcPtr Handler() const { return mRegistration.handler; }
    // The newer set's handler (null before a successful "regv").
    it107::VisualPluginProcPtr ViewHandler() const { return mRegistration107.handler; }
    // The set the plug-in registered with (the newer one once "regv" succeeded).
    ITMessageSet Set() const { return mRegistration107.handler ? kITMessageSet107 : kITMessageSet105; }

    // Visual messages with the reference value the plug-in handed back (mRefCon), to the
    // 10.5 handler and to the newer set's.
    long Send(unsigned long inMessage, VisualPluginMessageInfo* ioInfo);
    long Send(unsigned long inMessage, it107::VisualPluginMessageInfo* ioInfo);
    // A visual message whose record is all zero ("vupd", "null", "hide", "vpau", ...), to
    // the handler of the registered set.
    long SendEmpty(unsigned long inMessage);
    // "init"; keeps refCon on success. The outputs start as given, so a test sees whether
    // the plug-in wrote them (the whole message is kept in mLastInit).
    long VisualInit(void* inRefConPreset = nullptr, unsigned long inOptionsPreset = 0);
    // 10.5: "show" or "swin" with a port and its rectangle.
    long ShowWindow(HWND inPort, Rect inRect, bool inFullscreen, unsigned long inMessage = kVisualPluginShowWindowMessage);
    // The window to draw in: "show" with the rectangle (10.5), "Vact" with the view (newer).
    long Show(HWND inPort, Rect inRect, bool inFullscreen);
    // The same window at a new size: "swin" with the rectangle (10.5), "Vfrm" (newer).
    long Reframe(HWND inPort, Rect inRect);
    // Output ends: "hide" (10.5), "Vdct" (newer).
    long Hide();
    // The track records of either set; the newer set gets them inside its longer records.
    long Play(const ITTrackInfo* inTrack, const ITStreamInfo* inStream);
    long ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream);
    // New sound: "vrnd" (10.5), "Vpls" with the data (newer; the rate the plug-in wrote
    // back is kept in mPulseRate, which is also what the pulse tells it is current).
    long Render(const RenderVisualData* inData);
    // Nothing to play: "null" (10.5), "Vpls" without data (newer).
    long Idle();
    // The window needs drawing: "vupd" (10.5), "Vdrw" (newer, which draws a frame too).
    long Repaint();
    // Newer set: "Vart" with the picture's bytes (null: the track has none).
    long CoverArt(const void* inBytes, unsigned long inSize, unsigned long inFormat);
    long Event(EventRecord* inEvent);
    long Cleanup();                            // "clr "; forgets refCon

    // Requests the plug-in made, all or of one selector.
    std::vector<FakePlayerCall> Calls(unsigned long inSelector = 0) const;
    void ClearCalls() { mCalls.clear(); }

    // --- scripted answers ---
    unsigned long mPlayerVersion[2] = {10, 5};   // the entry point's majorVersion, minorVersion
    long mRegisterStatus = 0;
    long mRegisterViewStatus = 0;                // "regv"
    std::vector<unsigned char> mStoredData;   // what "gprf" copies out (as much as fits)
    long mGetDataStatus = 0;
    long mGetDataReportedSize = -1;           // -1: the size of mStoredData
    long mSetDataStatus = 0;
    Handle mCoverArt = nullptr;
    ITOSType mCoverArtFormat = 0;
    long mCoverArtStatus = 0;
    long mFullScreenStatus = 0;
    long mFullScreenOptionsStatus = 0;
    long mRequestArtStatus = 0;                  // "rart"
    // Run for each request after it was recorded and before it is answered, so a test
    // can act as a player that calls the plug-in back from inside a request.
    void (*mOnRequest)(FakeITunes* inPlayer, unsigned long inSelector) = nullptr;

    // --- what the plug-in gave back ---
    PlayerRegisterVisualPluginMessage mRegistration;
    it107::PlayerRegisterVisualPluginMessage mRegistration107;
    unsigned long mPulseRate = 60;            // the rate of the last pulse, as the plug-in left it
    void* mRefCon = nullptr;                  // the handler's reference value
    unsigned long mInitOptions = 0;           // "init" options output
    VisualPluginInitMessage mLastInit;        // the last 10.5 "init" message after the call
    it107::VisualPluginInitMessage mLastInit107;   // the last newer "init" message after the call
    PluginInitMessage mLastMain;              // the last entry-point message after the call

    NumVersion mAppVersion = {10, 0x50, 0x80, 0};
    NumVersion mAppVersion107 = {10, 0x90, 0x80, 0};

private:
    static long IT_CDECL AppProc(void* inAppCookie, unsigned long inSelector, PlayerMessageInfo* ioInfo);
    long Answer(unsigned long inSelector, PlayerMessageInfo* ioInfo);

    HMODULE mLib = nullptr;
    long (IT_CDECL* mMain)(unsigned long, PluginMessageInfo*, void*) = nullptr;
    std::vector<FakePlayerCall> mCalls;
};

// Length-prefixed UTF-16 text fields and whole records for the plug-in.
void FakeSetText(ITUniStr255& outField, const wchar_t* inText);
ITTrackInfo FakeTrack(const wchar_t* inName, const wchar_t* inArtist, const wchar_t* inAlbum,
                      const wchar_t* inFileName = L"");
ITStreamInfo FakeStream(const wchar_t* inTitle, const wchar_t* inURL, const wchar_t* inMessage = L"");
