// Engine discovery ("Brightfold" folders, "Resources\info.txt") and the engine session.
#include "BFVisualAPISession.h"

#include <string.h>

#include "BFError.h"
#include "BFFile.h"
#include "BFEngineInfoReader.h"
#include "BFMemoryProbe.h"

namespace {

const char kEnginesFolderName[] = "Brightfold";
const char kInfoFileInEngineDir[] = "Resources\\info.txt";

// The longest display name taken from the engine, as long as a description's.
const long kMaxEngineDescName = sizeof(((BFEngineInfo*)nullptr)->displayName) - 1;

// The display name the engine's description record begins with. The record and the
// text are the engine's: a name is read only as far as it is readable and terminated
// within kMaxEngineDescName bytes, and cut there otherwise.
void AssignEngineDescName(const BFVisualAPI& inAPI, UtilStr& outName)
{
    const BFEngineDesc* desc = inAPI.EngineDesc;
    if (!BFMemoryProbe::CanRead(desc, sizeof(*desc)) || desc->displayName == nullptr)
        return;
    long len = BFMemoryProbe::TextLength(desc->displayName, kMaxEngineDescName);
    outName.Assign(desc->displayName, len);
}

}  // namespace

const char kBFEngineName[] = "Polar Lights";

BFVisualAPISession::BFVisualAPISession()
    : mAPI(nullptr), mReleaseAPIFcn(nullptr), mGetAPIFcn(nullptr)
{
}

BFVisualAPISession::~BFVisualAPISession()
{
    BFVisualAPISession::EndSession();
}

long BFVisualAPISession::GetEnginesDir(int inIndex, BFFileSpec* outFolder)
{
    if (outFolder == nullptr)
        return kBFErrBadParam;
    OSFolderType type;
    if (inIndex == 0)
        type = kBFFolderProgramFiles;
    else if (inIndex == 1)
        type = kBFFolderCommonProgFiles;
    else if (inIndex == 2 && sizeof(void*) == 8)
        type = kBFFolderProgramFilesX86;   // a 32-bit engine's, run through the bridge
    else
        return kBFErrBadParam;

    long err = outFolder->AssignOSFolder(type);
    if (err != 0)
        return err;
    outFolder->AssignRelativePath(kEnginesFolderName, -1, *outFolder);
    if (outFolder->Exists() != 2)
        return kBFErrFolderNotFound;
    return 0;
}

long BFVisualAPISession::GetEngineDir(const char* inName, BFFileSpec* outFolder)
{
    if (outFolder == nullptr)
        return kBFErrBadParam;
    if (inName == nullptr)
        return outFolder->AssignProcessDir();

    for (int index = 0;; ++index) {
        BFFileSpec enginesDir;
        long err = GetEnginesDir(index, &enginesDir);
        if (err == kBFErrBadParam)
            break;
        if (err != 0)
            continue;

        outFolder->AssignRelativePath(inName, -1, enginesDir);
        if (outFolder->Exists() != 2)
            continue;
        BFFileSpec infoFile;
        infoFile.AssignRelativePath(kInfoFileInEngineDir, -1, *outFolder);
        if (infoFile.Exists() == 1)
            return 0;
    }
    return kBFErrFolderNotFound;
}

long BFVisualAPISession::GetEngineInfo(const BFFileSpec& inEngineDir, BFEngineInfo* outInfo)
{
    if (outInfo == nullptr)
        return kBFErrBadParam;
    memset(outInfo, 0, sizeof(*outInfo));

    BFFileSpec infoFile;
    infoFile.AssignRelativePath(kInfoFileInEngineDir, -1, inEngineDir);
    UtilStr text;
    long err = BFFile::ReadFile(infoFile, &text, -1);
    if (err != 0)
        return err;

    UtilStr libLine;
    BFReadEngineInfo(text, outInfo, &libLine);
    BFFileSpec lib;
    lib.AssignRelativePath(libLine.CStr(), libLine.Length(), inEngineDir);
    UtilStr native;
    err = lib.GetNativePathname(&native);
    BFCopyEngineInfoText(native, outInfo->libPath, sizeof(outInfo->libPath), false);

    if (err != 0)
        memset(outInfo, 0, sizeof(*outInfo));
    return err;
}

long BFVisualAPISession::GetEngineInfo(const BFFileSpec& inEngineDir, BFEngineInfo* outInfo,
                                       UtilStr* outName, UtilStr* outExtraText, BFFileSpec* outLibrary)
{
    BFEngineInfo info;
    long err = GetEngineInfo(inEngineDir, &info);
    if (err != 0)
        return err;

    if (outInfo != nullptr)
        memcpy(outInfo, &info, sizeof(info));
    if (outName != nullptr)
        outName->Assign(info.displayName[0] != 0 ? info.displayName : info.altName);
    if (outExtraText != nullptr)
        outExtraText->Assign(info.extraText);
    if (outLibrary != nullptr)
        outLibrary->AssignAbsolutePath(info.libPath, -1);
    return 0;
}

long BFVisualAPISession::FindEngine(const char* inName, UtilStr* outName, BFFileSpec* outLibrary)
{
    BFFileSpec dir;
    long err = GetEngineDir(inName, &dir);
    if (err == 0)
        err = GetEngineInfo(dir, nullptr, outName, nullptr, outLibrary);
    if (err == 0 && (outLibrary == nullptr || outLibrary->Exists() != 1))
        err = kBFErrNotAvailable;
    return err;
}

long BFVisualAPISession::StartSessionFromEngineName(const char* inName)
{
    EndSession();
    BFFileSpec engineDir;
    long err = GetEngineDir(inName, &engineDir);
    if (err != 0) {
        mEngineName.Clear(0);
        return err;
    }
    return StartSessionFromEngineDir(engineDir);
}

long BFVisualAPISession::StartSessionFromEngineDir(const BFFileSpec& inEngineDir)
{
    EndSession();
    BFFileSpec library;
    long err = GetEngineInfo(inEngineDir, nullptr, &mEngineName, nullptr, &library);
    if (err != 0) {
        mEngineName.Clear(0);
        return err;
    }
    return StartSessionFromDynamicLib(library);
}

long BFVisualAPISession::StartSessionFromDynamicLib(const BFFileSpec& inLibrary)
{
    // A table still held would be lost with its library; give it back first. On a
    // closed session this is a no-op and keeps a name read from the description.
    EndSession();

    long err = mLibSession.StartSession(inLibrary);
    // Not found here: a library of the other processor, which a 64-bit plug-in can
    // still run when it is a 32-bit engine. (A 32-bit plug-in has no such bridge.)
    if (err == kBFErrFileNotFound && sizeof(void*) == 8)
        return StartBridgedSession(inLibrary);
    if (err == 0) {
        mGetAPIFcn = reinterpret_cast<BFGetVisualAPIProc>(mLibSession.GetSymbol(BF_GET_VISUAL_API_NAME));
        mReleaseAPIFcn = reinterpret_cast<BFReleaseVisualAPIProc>(
            mLibSession.GetSymbol(BF_RELEASE_VISUAL_API_NAME));
        if (mGetAPIFcn == nullptr || mReleaseAPIFcn == nullptr)
            err = kBFErrNotAvailable;
    }
    if (err == 0) {
        err = mGetAPIFcn(kBFVisualAPIVersion, &mAPI, 0);
        // No table, or one the process cannot read, is no table.
        if (err == 0 && !BFMemoryProbe::CanRead(mAPI, sizeof(BFVisualAPI)))
            err = kBFErrNotAvailable;
    }
    if (err != 0) {
        mGetAPIFcn = nullptr;
        mReleaseAPIFcn = nullptr;
        mAPI = nullptr;
        mEngineName.Clear(0);
        mLibSession.EndSession();
        return err;
    }

    if (mEngineName.Length() == 0)
        AssignEngineDescName(*mAPI, mEngineName);
    return 0;
}

long BFVisualAPISession::StartBridgedSession(const BFFileSpec& inLibrary)
{
    BFFileSpec program;
    long err = BFBridgeSession::ProgramBesideThisModule(&program);
    if (err == 0)
        err = mBridge.Start(program, inLibrary);
    if (err != 0) {
        mEngineName.Clear(0);
        return err;
    }
    mAPI = mBridge.API();
    if (mEngineName.Length() == 0)
        mEngineName.Assign(mBridge.EngineName());
    return 0;
}

void BFVisualAPISession::EndSession()
{
    if (mBridge.IsOpen()) {
        mBridge.End();
        mAPI = nullptr;
        mEngineName.Clear(0);
        return;
    }
    if (!mLibSession.SessionOpen())
        return;
    if (mReleaseAPIFcn != nullptr)
        mReleaseAPIFcn(mAPI);
    mGetAPIFcn = nullptr;
    mReleaseAPIFcn = nullptr;
    mAPI = nullptr;
    mEngineName.Clear(0);
    mLibSession.EndSession();
}
