// The engine a stand-in run installs as "Polar Lights" in the prefix's engines folder:
// the reference engine beside the stand-in, or the recording engine, scripted to ask for sound on
// every frame and to want a frame every 25 ms as a drawing engine would; or, for a 64-bit
// plug-in to run through the bridge, the 32-bit build's reference engine behind its probe
// engine in the 32-bit program files folder's engines folder. Removed again at the end
// (after the plug-in let go of it).
#pragma once

#include <string>

#include "EngineFigures.h"
#include "EngineFiguresSection.h"
#include "EngineInstall.h"
#include "RecordingEngine.h"
#include "StandInOptions.h"

class StandInEngine {
public:
    ~StandInEngine() { Remove(); }

    static constexpr long kRecordingDelayMS = 25;

    bool Install(StandInOptions::Engine inEngine, std::string* outError);
    void Remove();

    const char* Kind() const;
    std::string InstalledDll() const { return mInstall.InstalledDllA(); }
    bool Bridged() const { return mKind == StandInOptions::kBridgedEngine; }

    // What the engine got so far: as the probe in this process saw it, or for a bridged
    // engine as the probe engine noted it in the bridge process.
    const EngineFigures& Figures();
    // "the engine ran in PolarLightsBridge32.exe, a 32-bit process" for a bridged engine
    // once it ran; "" otherwise.
    std::string WhereItRan() const;

private:
    EngineInstall         mInstall;
    RecordingEngine       mRecordingEngine;
    StandInOptions::Engine mKind = StandInOptions::kReferenceEngine;
    EngineFiguresSection  mBridgedFigures;
    EngineFigures         mBridgedCopy = {};
};
