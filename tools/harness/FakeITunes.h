// A stand-in for the player: loads PolarLights_iTunes.dll by path, calls its one export
// and the handler it registers the way the player does, and answers the plug-in's
// requests through an application procedure that records every selector and record.
// Answers are scripted through the public members. Used by tests/itunes and the
// stand-in host tool.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "iTunesVisualAPI.h"

// One request the plug-in made of the player.
struct FakePlayerCall {
    void*                      cookie;
    unsigned long              selector;
    PlayerMessageInfo          info;   // as received (outputs not yet filled)
    std::vector<unsigned char> data;   // "sprf": the bytes handed over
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
    // The handler the plug-in registered (null before a successful "rvis").
    VisualPluginProcPtr Handler() const { return mRegistration.handler; }

    // Visual messages with the reference value the plug-in handed back (mRefCon).
    long Send(unsigned long inMessage, VisualPluginMessageInfo* ioInfo);
    // A visual message whose record is all zero ("vupd", "null", "hide", "vpau", ...).
    long SendEmpty(unsigned long inMessage);
    // "init"; keeps refCon on success. The outputs start as given, so a test sees whether
    // the plug-in wrote them (the whole message is kept in mLastInit).
    long VisualInit(void* inRefConPreset = nullptr, unsigned long inOptionsPreset = 0);
    long ShowWindow(HWND inPort, Rect inRect, bool inFullscreen, unsigned long inMessage = kVisualPluginShowWindowMessage);
    long Play(const ITTrackInfo* inTrack, const ITStreamInfo* inStream);
    long ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream);
    long Render(const RenderVisualData* inData);
    long Event(EventRecord* inEvent);
    long Cleanup();                            // "clr "; forgets refCon

    // Requests the plug-in made, all or of one selector.
    std::vector<FakePlayerCall> Calls(unsigned long inSelector = 0) const;
    void ClearCalls() { mCalls.clear(); }

    // --- scripted answers ---
    long mRegisterStatus = 0;
    std::vector<unsigned char> mStoredData;   // what "gprf" copies out (as much as fits)
    long mGetDataStatus = 0;
    long mGetDataReportedSize = -1;           // -1: the size of mStoredData
    long mSetDataStatus = 0;
    Handle mCoverArt = nullptr;
    ITOSType mCoverArtFormat = 0;
    long mCoverArtStatus = 0;
    long mFullScreenStatus = 0;
    long mFullScreenOptionsStatus = 0;
    // Run for each request after it was recorded and before it is answered, so a test
    // can act as a player that calls the plug-in back from inside a request.
    void (*mOnRequest)(FakeITunes* inPlayer, unsigned long inSelector) = nullptr;

    // --- what the plug-in gave back ---
    PlayerRegisterVisualPluginMessage mRegistration;
    void* mRefCon = nullptr;                  // the handler's reference value
    unsigned long mInitOptions = 0;           // "init" options output
    VisualPluginInitMessage mLastInit;        // the last "init" message after the call
    PluginInitMessage mLastMain;              // the last entry-point message after the call

    NumVersion mAppVersion = {10, 0x50, 0x80, 0};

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
