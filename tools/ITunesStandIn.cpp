// iTunesStandIn.exe: plays a few seconds of sound through PolarLights_iTunes.dll the way
// the player does — "init", "show" with its port window, "vply" with the track, a render
// block about every 10 ms and an idle message every 50 ms, its message loop in between —
// with an engine installed as "Polar Lights" in the prefix, then writes what the window
// shows as a PNG and prints what the engine got. Options: StandInOptions.h.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AudioSource.h"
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

// Plays through the plug-in; false when it never got going.
bool Play(StandInSession& ioSession, FakeITunes& ioPlayer, FakePlayerWindows& inWindows, StandInMediaLibrary& ioLibrary)
{
    const StandInOptions& o = ioSession.options;
    long reg = ioPlayer.Main(kPluginInitMessage);
    std::printf("registration    : status %ld, name \"%.*s\"\n", reg, ioPlayer.mRegistration.name[0],
                reinterpret_cast<const char*>(ioPlayer.mRegistration.name + 1));
    long init = ioPlayer.Handler() ? ioPlayer.VisualInit() : -1;
    std::printf("visual init     : status %ld\n", init);
    if (init != 0)
        return false;

    ioPlayer.mCoverArtFormat = ITFourCC("PNGf");
    ioPlayer.mCoverArt = ioLibrary.FreshHandle(ioSession.cover);
    ioPlayer.ShowWindow(inWindows.Port(), Rect{0, 0, (short)o.height, (short)o.width}, false);
    ITTrackInfo track = FakeTrack(o.title.c_str(), o.artist.c_str(), o.album.c_str());
    track.totalTimeInMS = (unsigned long)(ioSession.sound.Seconds() * 1000);
    ioPlayer.mCoverArt = ioLibrary.FreshHandle(ioSession.cover);
    ioPlayer.Play(&track, nullptr);

    static RenderVisualData data;
    static PlayerLevels levels;
    timeBeginPeriod(1);
    DWORD start = timeGetTime();
    DWORD lastIdle = start, lastProgress = start;
    for (;;) {
        DWORD now = timeGetTime();
        double t = (now - start) / 1000.0;
        if (t >= ioSession.seconds)
            break;
        levels.FillITunes(ioSession.sound, t, &data);
        ioPlayer.mCoverArt = ioLibrary.FreshHandle(ioSession.cover);
        ioPlayer.Render(&data);
        if (now - lastIdle >= kIdleEveryMS) {
            ioPlayer.mCoverArt = ioLibrary.FreshHandle(ioSession.cover);
            ioPlayer.SendEmpty(kVisualPluginIdleMessage);
            lastIdle = now;
        }
        if (now - lastProgress >= kProgressEveryMS) {
            StandInReport::Progress(t, ioSession.seconds, EngineProbe::Figures().frames);
            lastProgress = now;
        }
        FakePumpMessages();
        Sleep(kRenderEveryMS);
    }
    timeEndPeriod(1);
    StandInReport::Progress(ioSession.seconds, ioSession.seconds, EngineProbe::Figures().frames);
    std::printf("\n");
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
    std::string plugin = o.plugin.empty() ? std::string(POLAR_STANDIN_ITUNES_PLUGIN)
                                          : StandInOptions::Utf8(StandInOptions::NativePath(o.plugin));

    std::printf("Polar Lights in the stand-in iTunes\n");
    std::printf("  plug-in : %s\n", plugin.c_str());
    session.PrintSound();

    std::string error;
    StandInEngine engine;
    StandInMediaLibrary library;
    int status = 1;
    if (!engine.Install(o.recordingEngine, &error)) {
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
            if (Play(session, player, windows, library)) {
                bool pictured = true;
                if (!o.snapshot.empty()) {
                    FakePumpMessages();
                    pictured = Snapshot::WriteWindowPNG(windows.Port(), StandInOptions::NativePath(o.snapshot), &error);
                    if (pictured)
                        std::printf("picture         : %s\n", StandInOptions::Utf8(o.snapshot).c_str());
                    else
                        std::printf("picture         : cannot write %s: %s\n", StandInOptions::Utf8(o.snapshot).c_str(),
                                    error.c_str());
                }
                player.Cleanup();
                std::printf("\n");
                bool complete = StandInReport::Print(EngineProbe::Figures(), session.seconds, !o.title.empty());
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
