/*
 * Builds what a run plays from the process's command line: options first, then the sound, the play
 * length that depends on it, the cover, and last the default titles. The first step that fails
 * ends Prepare with the exit code from StandInFailInput, so later members may be left unfilled.
 * PrintSound reads what Prepare stored and has to come after it.
 */
#include "StandInSession.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "CoverArt.h"

int StandInSession::Prepare(const char* inProgram)
{
    std::string error;
    StandInOptions& o = options;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr)
        return StandInFailInput(inProgram, "cannot read the command line");
    bool parsed = o.Parse(argc - 1, argv + 1, &error);
    LocalFree(argv);
    if (!parsed)
        return StandInFailInput(inProgram, error);
    if (!o.wav.empty()) {
        if (!sound.LoadWav(NativePath(o.wav), &error))
            return StandInFailInput(inProgram, "--wav " + Narrow(o.wav) + ": " + error);
    } else {
        sound.Generate(o.seconds);
    }
    seconds = o.seconds < sound.Seconds() ? o.seconds : sound.Seconds();
    if (!o.cover.empty()) {
        if (!CoverArt::Load(NativePath(o.cover), &cover, &error))
            return StandInFailInput(inProgram, "--cover " + Narrow(o.cover) + ": " + error);
    } else {
        cover = CoverArt::Generated();
    }
    if (!o.titleGiven) {
        if (o.wav.empty()) {
            o.title = L"Generated chord in A";
        } else {
            // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
            // is kept. Only the last extension is cut: C:\music\a.b.wav becomes a.b, and a name
            // without a dot stays whole.
            std::wstring name = o.wav.substr(o.wav.find_last_of(L"/\\") + 1);
            o.title = name.substr(0, name.find_last_of(L'.'));
        }
    }
    if (!o.artistGiven && o.wav.empty())
        o.artist = L"Polar Lights stand-in";
    if (!o.albumGiven && o.wav.empty())
        o.album = L"Test signals";
    return 0;
}

void StandInSession::PrintSound() const
{
    if (options.wav.empty())
        std::printf("  sound   : %.1f s of a chord (A, C#, E) with a beat at 120 per minute\n", seconds);
    else
        std::printf("  sound   : %.1f s of %s (%ld Hz, %d-bit, %s)\n", seconds, Narrow(options.wav).c_str(),
                    sound.SampleRate(), sound.Sound().bitsPerSample, sound.Sound().channels == 2 ? "stereo" : "mono");
}
