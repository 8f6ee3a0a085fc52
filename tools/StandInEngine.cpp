#include "StandInEngine.h"

#include <windows.h>

#include <cstring>

#include "StandInOptions.h"

bool StandInEngine::Install(bool inRecording, std::string* outError)
{
    Remove();
    mRecording = inRecording;
    std::string builtPath = Narrow(
        StandInOptions::BesideProgram(inRecording ? L"RecordingEngine.dll" : L"PolarLightsReference.dll"));
    const char* built = builtPath.c_str();
    if (GetFileAttributesW(doubles::NativePath(built).c_str()) == INVALID_FILE_ATTRIBUTES) {
        *outError = std::string("the ") + Kind() + " is not built (" + built + ")";
        return false;
    }
    EngineInstall::RemoveAny();
    if (!mInstall.Install(built)) {
        *outError = std::string("cannot install the ") + Kind() + " from " + built;
        return false;
    }
    if (!inRecording)
        return true;

    // Loaded here first: the plug-in's LoadLibrary of the same file gets this module.
    if (!mRecordingEngine.Bind(mInstall.InstalledDllA().c_str())) {
        *outError = "cannot load the installed recording engine";
        return false;
    }
    mRecordingEngine.Reset();
    const long delays[] = {kRecordingDelayMS};
    mRecordingEngine.SetFrameDelays(delays, 1);
    mRecordingEngine.AskSoundEveryFrame(256, 64, 8);
    return true;
}

void StandInEngine::Remove()
{
    mRecordingEngine.Unbind();
    mInstall.Remove();
}
