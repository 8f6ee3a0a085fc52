// The command line both stand-in players take:
//   --wav FILE  --seconds N  --size WxH  --title T  --artist A  --album B  --cover FILE
//   --snapshot FILE.png  --engine reference|recording|bridged  --plugin DLL  --check
//   --itunes-set 10.7|10.5 (the iTunes stand-in's message set; the Media Player one ignores it)
//   --windowless (the Media Player stand-in has the plug-in draw through the windowless
//   Render into a device context it gives; the iTunes one ignores it)
// "bridged" is the 32-bit reference engine, which a 64-bit plug-in runs through the bridge.
// Paths may be Unix paths (reached through drive Z:) or Windows paths. --check reads and
// checks the rest (the sound file and the cover too) and ends without playing.
#pragma once

#include <string>

#include "NativeText.h"

struct StandInOptions {
    std::wstring wav;           // empty: the generated chord
    double       seconds = 4;
    int          width = 640;
    int          height = 480;
    std::wstring title, artist, album;
    bool         titleGiven = false, artistGiven = false, albumGiven = false;
    std::wstring cover;         // empty: the generated cover
    std::wstring snapshot;      // empty: no picture written
    enum Engine { kReferenceEngine, kRecordingEngine, kBridgedEngine };
    Engine       engine = kReferenceEngine;
    std::wstring plugin;        // empty: the plug-in beside the stand-in
    bool         checkOnly = false;
    bool         olderITunesSet = false;   // --itunes-set 10.5: the 10.5 messages instead of the newer set
    bool         windowless = false;

    static constexpr double kMaxSeconds = 600;
    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 4096;

    // Reads the arguments after the program name. False with outError on bad input.
    bool Parse(int inArgc, wchar_t** inArgv, std::string* outError);

    // The file of that name in this program's folder.
    static std::wstring BesideProgram(const wchar_t* inName);
};

// What a stand-in prints for bad input, and the exit code it ends with.
constexpr int kStandInBadInput = 2;
int StandInFailInput(const char* inProgram, const std::string& inMessage);
