/*
 * Puts one of three engines where the plug-in finds it, and afterwards reports what that engine
 * received. Install clears the previous run, records the kind, checks that the built files exist
 * and only then replaces what is installed; the recorded kind decides where the figures are read
 * from. The recording engine is also loaded and scripted in this process, while the bridged one
 * runs elsewhere and is read through mBridgedFigures. A failed Install leaves its finished steps
 * in place until Remove, which the destructor also calls.
 */
#include "StandInEngine.h"

#include <windows.h>

#include <cstring>

#include "EngineProbe.h"
#include "EngineTap.h"

namespace {

const char kReferenceEngineFile[] = "PolarLightsReference.dll";

// A file of the 32-bit build's stand-ins' folder (POLAR_X86_TOOLS_DIR, a build path).
std::string X86ToolsFile(const char* inName)
{
    return std::string(POLAR_X86_TOOLS_DIR) + "/" + inName;
}

// Tells that the path exists, not that the DLL there can be loaded.
bool Built(const std::string& inPath)
{
    return GetFileAttributesW(doubles::NativePath(inPath.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

const char* StandInEngine::Kind() const
{
    switch (mKind) {
        case StandInOptions::kRecordingEngine: return "recording engine";
        case StandInOptions::kBridgedEngine: return "32-bit reference engine for the bridge, behind the probe engine";
        default: return "reference engine";
    }
}

bool StandInEngine::Install(StandInOptions::Engine inEngine, std::string* outError)
{
    Remove();
    // Set before the checks, because the error texts below name the engine through Kind().
    mKind = inEngine;
    if (inEngine == StandInOptions::kBridgedEngine) {
        // Both from the 32-bit build: the probe engine is what the plug-in finds, and it runs
        // the reference engine beside it.
        std::string probe = X86ToolsFile("ProbeEngine.dll");
        std::string reference = X86ToolsFile(kReferenceEngineFile);
        for (const std::string& built : {probe, reference}) {
            if (!Built(built)) {
                *outError = "the 32-bit build's " + built.substr(built.find_last_of('/') + 1) +
                            " is not built (" + built + ")";
                return false;
            }
        }
        // Reached only when both files were found, so a missing build returns before this call.
        EngineInstall::RemoveAny();
        if (!mInstall.Install(probe.c_str(), EngineInstall::kProgramFilesX86) || !mInstall.AddBeside(reference.c_str())) {
            *outError = "cannot install the 32-bit engines into the 32-bit program files folder";
            return false;
        }
        return mBridgedFigures.Create(kReferenceEngineFile, outError);
    }

    std::string builtPath = Narrow(StandInOptions::BesideProgram(
        inEngine == StandInOptions::kRecordingEngine ? L"RecordingEngine.dll" : L"PolarLightsReference.dll"));
    const char* built = builtPath.c_str();
    if (!Built(builtPath)) {
        *outError = std::string("the ") + Kind() + " is not built (" + built + ")";
        return false;
    }
    EngineInstall::RemoveAny();
    if (!mInstall.Install(built)) {
        *outError = std::string("cannot install the ") + Kind() + " from " + built;
        return false;
    }
    if (inEngine != StandInOptions::kRecordingEngine)
        return true;

    // Loaded here first: the plug-in's LoadLibrary of the same file gets this module.
    if (!mRecordingEngine.Bind(mInstall.InstalledDllA().c_str())) {
        *outError = "cannot load the installed recording engine";
        return false;
    }
    mRecordingEngine.Reset();
    // One delay of 25 ms, which asks for about 40 frames a second.
    const long delays[] = {kRecordingDelayMS};
    mRecordingEngine.SetFrameDelays(delays, 1);
    mRecordingEngine.AskSoundEveryFrame(256, 64, 8);
    return true;
}

void StandInEngine::Remove()
{
    // Unbound before the file is removed: Windows does not delete a DLL that is still loaded.
    mRecordingEngine.Unbind();
    mInstall.Remove();
    mBridgedFigures.Close();
}

const EngineFigures& StandInEngine::Figures()
{
    if (!Bridged())
        return EngineProbe::Figures();
    // A failed read clears the copy, so figures from an earlier read are not returned as current
    // ones. The next call overwrites what this reference shows.
    if (!mBridgedFigures.Read(&mBridgedCopy))
        EngineTap::Clear(&mBridgedCopy);
    return mBridgedCopy;
}

std::string StandInEngine::WhereItRan() const
{
    std::string program = mBridgedFigures.ProbeProgram();
    if (!Bridged() || program.empty())
        return std::string();
    return "the engine ran in " + program + ", a " + std::to_string(mBridgedFigures.ProbeWordBits()) + "-bit process";
}
