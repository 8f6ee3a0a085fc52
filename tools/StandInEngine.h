// The engine a stand-in run installs as "Polar Lights" in the prefix's engines folder:
// the reference engine beside the stand-in, or the recording engine, scripted to ask for sound on
// every frame and to want a frame every 25 ms as a drawing engine would. Removed again
// at the end (after the plug-in let go of it).
#pragma once

#include <string>

#include "EngineInstall.h"
#include "RecordingEngine.h"

class StandInEngine {
public:
    ~StandInEngine() { Remove(); }

    static constexpr long kRecordingDelayMS = 25;

    bool Install(bool inRecording, std::string* outError);
    void Remove();

    const char* Kind() const { return mRecording ? "recording engine" : "reference engine"; }
    std::string InstalledDll() const { return mInstall.InstalledDllA(); }

private:
    EngineInstall   mInstall;
    RecordingEngine mRecordingEngine;
    bool            mRecording = false;
};
