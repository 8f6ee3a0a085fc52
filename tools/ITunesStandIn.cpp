// iTunesStandIn.exe: plays a few seconds of sound through PolarLights_iTunes.dll the way
// the player does, with an engine installed as "Polar Lights" in the prefix, then writes
// what the window shows as a PNG and prints what the engine got. By default it is a
// player of today's message set (10.9: "regv", "Vact" with its view, "Vply" with the
// track, a pulse with the sound at the rate the plug-in asks for, the cover art as PNG or
// JPEG bytes with "Vart" whenever it is asked with "rart"); with --itunes-set 10.5 a 10.5
// player ("rvis", "show" with its port window, "vply", a render block about every 10 ms,
// the cover art as a media-library handle). Both send an idle message every 50 ms and run
// their message loop in between. Options: StandInOptions.h.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AudioSource.h"
#include "CoverArt.h"
#include "EngineProbe.h"
#include "FakeITunes.h"
#include "FakePlayerWindows.h"
#include "PlayerLevels.h"
#include "Snapshot.h"
#include "StandInEngine.h"
#include "StandInMediaLibrary.h"
#include "StandInOptions.h"
#include "StandInReport.h"
#include "StandInSession.h"

namespace {

const char kProgram[] = "iTunesStandIn";
const DWORD kRenderEveryMS = 10;
const DWORD kIdleEveryMS = 50;
const DWORD kProgressEveryMS = 500;

// The plug-in asked for the cover art ("rart"); the player answers on its next round.
bool sArtAsked = false;

void NoteRequest(FakeITunes*, unsigned long inSelector)
{
    if (inSelector == it107::kPlayerRequestCurrentTrackCoverArtMessage)
        sArtAsked = true;
}

// What a round of either player's loop does besides its sound message.
struct Rounds {
    StandInSession& session;
    FakeITunes&     player;
    StandInEngine&  engine;
    DWORD           start, lastIdle, lastProgress;

    // False once the time is up.
    bool Next(DWORD* outNow, double* outT)
    {
        *outNow = timeGetTime();
        *outT = (*outNow - start) / 1000.0;
        return *outT < session.seconds;
    }
    void Between(DWORD inNow, double inT)
    {
        if (inNow - lastIdle >= kIdleEveryMS) {
            player.SendEmpty(kVisualPluginIdleMessage);
            lastIdle = inNow;
        }
        if (inNow - lastProgress >= kProgressEveryMS) {
            StandInReport::Progress(inT, session.seconds, engine.Figures().frames);
            lastProgress = inNow;
        }
        FakePumpMessages();
    }
};

// Plays through the plug-in; false when it never got going.
bool Play(StandInSession& ioSession, FakeITunes& ioPlayer, FakePlayerWindows& inWindows, StandInMediaLibrary& ioLibrary,
          StandInEngine& ioEngine)
{
    const StandInOptions& o = ioSession.options;
    const bool newer = !o.olderITunesSet;
    ioPlayer.mPlayerVersion[0] = 10;
    ioPlayer.mPlayerVersion[1] = newer ? 9 : 5;
    long reg = ioPlayer.Main(kPluginInitMessage);
    if (ioPlayer.Set() == kITMessageSet107) {
        char name[64] = {0};
        const ITUniStr255& text = ioPlayer.mRegistration107.name;
        for (int i = 0; i < text[0] && i < 63; i++)
            name[i] = (char)text[1 + i];
        std::printf("registration    : status %ld, \"regv\" (the newer set), name \"%s\"\n", reg, name);
    } else {
        std::printf("registration    : status %ld, \"rvis\" (10.5), name \"%.*s\"\n", reg, ioPlayer.mRegistration.name[0],
                    reinterpret_cast<const char*>(ioPlayer.mRegistration.name + 1));
    }
    long init = (ioPlayer.Handler() || ioPlayer.ViewHandler()) ? ioPlayer.VisualInit() : -1;
    std::printf("visual init     : status %ld\n", init);
    if (init != 0)
        return false;

    std::vector<unsigned char> picture;
    bool jpeg = false;
    if (ioPlayer.Set() == kITMessageSet107) {
        if (!CoverArt::AsPNGOrJPEG(ioSession.cover, &picture, &jpeg))
            picture.clear();
        std::printf("cover art       : %zu bytes of %s, handed over with \"Vart\" when asked\n", picture.size(),
                    jpeg ? "JPEG" : "PNG");
        ioPlayer.mOnRequest = NoteRequest;
    } else {
        ioPlayer.mCoverArtFormat = ITFourCC("PNGf");
    }
    // 10.5: a handle no one has taken yet before each message, as the plug-in disposes of
    // every one it is given. The newer set: the bytes once asked, valid for the message only.
    auto offerArt = [&]() {
        if (ioPlayer.Set() == kITMessageSet105) {
            ioPlayer.mCoverArt = ioLibrary.FreshHandle(ioSession.cover);
        } else if (sArtAsked) {
            sArtAsked = false;
            std::vector<unsigned char> passed = picture;
            ioPlayer.CoverArt(passed.empty() ? nullptr : passed.data(), (unsigned long)passed.size(),
                              jpeg ? it107::kCoverArtJPEG : it107::kCoverArtPNG);
        }
    };

    offerArt();
    ioPlayer.Show(inWindows.Port(), Rect{0, 0, (short)o.height, (short)o.width}, false);
    offerArt();
    ITTrackInfo track = FakeTrack(o.title.c_str(), o.artist.c_str(), o.album.c_str());
    track.totalTimeInMS = (unsigned long)(ioSession.sound.Seconds() * 1000);
    ioPlayer.Play(&track, nullptr);

    static RenderVisualData data;
    static PlayerLevels levels;
    timeBeginPeriod(1);
    DWORD now = timeGetTime();
    Rounds rounds = {ioSession, ioPlayer, ioEngine, now, now, now};
    double t = 0;
    // The newer set's pulses follow the rate the plug-in asks for, kept in fractions of a
    // millisecond so that 120 per second stays 120.
    double nextPulse = now;
    while (rounds.Next(&now, &t)) {
        offerArt();
        if (ioPlayer.Set() == kITMessageSet105) {
            levels.FillITunes(ioSession.sound, t, &data);
            ioPlayer.Render(&data);
            rounds.Between(now, t);
            Sleep(kRenderEveryMS);
            continue;
        }
        if ((double)now >= nextPulse) {
            levels.FillITunes(ioSession.sound, t, &data);
            ioPlayer.Render(&data);
            unsigned long rate = ioPlayer.mPulseRate ? ioPlayer.mPulseRate : 60;
            nextPulse += 1000.0 / rate;
            if (nextPulse < now)
                nextPulse = now;   // fell behind: no burst to catch up
        }
        rounds.Between(now, t);
        double wait = nextPulse - (double)timeGetTime();
        if (wait >= 1)
            Sleep(wait > kRenderEveryMS ? kRenderEveryMS : (DWORD)wait);
    }
    timeEndPeriod(1);
    StandInReport::Progress(ioSession.seconds, ioSession.seconds, ioEngine.Figures().frames);
    std::printf("\n");
    if (ioPlayer.Set() == kITMessageSet107)
        std::printf("pulses          : the plug-in asked for %lu per second at the end\n", ioPlayer.mPulseRate);
    return true;
}

}  // namespace

int main()
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    StandInSession session;
    int bad = session.Prepare(kProgram);
    if (bad != 0 || session.options.checkOnly) {
        CoUninitialize();
        return bad;
    }
    const StandInOptions& o = session.options;
    std::string plugin = Narrow(o.plugin.empty() ? StandInOptions::BesideProgram(L"PolarLights_iTunes.dll")
                                                               : NativePath(o.plugin));

    std::printf("Polar Lights in the stand-in iTunes\n");
    std::printf("  plug-in : %s\n", plugin.c_str());
    session.PrintSound();

    std::string error;
    StandInEngine engine;
    StandInMediaLibrary library;
    int status = 1;
    if (!engine.Install(o.engine, &error)) {
        std::printf("%s\n", error.c_str());
    } else if (!library.Register(&error)) {
        std::printf("%s\n", error.c_str());
    } else {
        std::printf("  engine  : %s, installed as \"Polar Lights\" (%s)\n\n", engine.Kind(),
                    engine.InstalledDll().c_str());
        FakePlayerWindows windows;
        FakeITunes player;
        if (!windows.Create(o.width, o.height)) {
            std::printf("cannot create the player's windows (is there a display?)\n");
        } else if (!player.Load(plugin.c_str())) {
            std::printf("cannot load the plug-in or find iTunesPluginMain\n");
        } else {
            // Shown, so that what the engine draws can be read back for the picture.
            ShowWindow(windows.Main(), SW_SHOWNOACTIVATE);
            EngineProbe::Attach(player.Module());
            if (Play(session, player, windows, library, engine)) {
                bool pictured = true;
                if (!o.snapshot.empty()) {
                    FakePumpMessages();
                    pictured = Snapshot::WriteWindowPNG(windows.Port(), NativePath(o.snapshot), &error);
                    if (pictured && engine.Bridged())
                        std::printf("picture         : %s (%s)\n", Narrow(o.snapshot).c_str(),
                                    StandInReport::kOtherProcessDrawing);
                    else if (pictured)
                        std::printf("picture         : %s\n", Narrow(o.snapshot).c_str());
                    else
                        std::printf("picture         : cannot write %s: %s\n", Narrow(o.snapshot).c_str(),
                                    error.c_str());
                }
                player.Cleanup();
                std::printf("\n");
                bool complete = StandInReport::Print(engine.Figures(), session.seconds, !o.title.empty());
                if (!engine.WhereItRan().empty())
                    std::printf("bridge      : %s\n", engine.WhereItRan().c_str());
                status = complete && pictured ? 0 : 1;
            }
            player.Unload();
        }
        windows.Destroy();
    }
    library.Unregister();
    engine.Remove();
    CoUninitialize();
    std::printf("\n%s\n", status == 0 ? "stand-in run complete" : "stand-in run FAILED");
    return status;
}
