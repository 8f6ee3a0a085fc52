// One engine session: finds an engine folder by name in the "Brightfold" folders,
// reads its description, loads its library and holds the engine's table until
// EndSession. The iTunes and Media Player shells own one each; they hand mAPI to
// their host after a successful start and detach it before EndSession.
#pragma once

#include "BFObject.h"
#include "BFFileSpec.h"
#include "UtilStr.h"
#include "BFEngineInfo.h"
#include "BFVisualAPI.h"
#include "SharedLibSession.h"
#include "BFBridgeSession.h"

// The engine both plug-ins drive, found by this name.
extern const char kBFEngineName[];

class BFVisualAPISession : public BFObject {
public:
    BFVisualAPISession();
    virtual ~BFVisualAPISession();   // ends the session

    // Each start ends an open session first (giving its table back) and answers 0
    // with mAPI set, or an error with the session closed and the name empty.
    virtual long StartSessionFromEngineName(const char* inName);
    virtual long StartSessionFromEngineDir(const BFFileSpec& inEngineDir);
    virtual long StartSessionFromDynamicLib(const BFFileSpec& inLibrary);
    // Gives the table back and unloads the library; nothing when closed.
    virtual void EndSession();

    // Reads "Resources\info.txt" of an engine folder into the record (zeroed first,
    // and zeroed again on failure).
    static long GetEngineInfo(const BFFileSpec& inEngineDir, BFEngineInfo* outInfo);
    // The same, handing out the record, the name (displayName, else altName), the
    // extra text and the library as a file location. Every output may be null;
    // on failure none is touched.
    static long GetEngineInfo(const BFFileSpec& inEngineDir, BFEngineInfo* outInfo,
                              UtilStr* outName, UtilStr* outExtraText, BFFileSpec* outLibrary);
    // The engine folder of that name in the first engines folder that has one with a
    // description file; a null name answers the executable's folder.
    static long GetEngineDir(const char* inName, BFFileSpec* outFolder);
    // GetEngineDir, then the name and library of its description; 0 only when that
    // library exists as a file (kBFErrNotAvailable when it does not). The outputs are
    // as GetEngineInfo leaves them.
    static long FindEngine(const char* inName, UtilStr* outName, BFFileSpec* outLibrary);

    bool SessionOpen() const { return mLibSession.SessionOpen() || mBridge.IsOpen(); }
    // The engine runs in a bridge process (a 32-bit engine for a 64-bit plug-in).
    bool Bridged() const { return mBridge.IsOpen(); }
    const UtilStr& EngineName() const { return mEngineName; }
    BFVisualAPI* API() const { return mAPI; }

protected:
    // Engines folder number inIndex: 0 under program files, 1 under common program
    // files, and in a 64-bit process 2 under the 32-bit program files folder (where a
    // 32-bit engine is installed); any other index is kBFErrBadParam, which ends a search.
    static long GetEnginesDir(int inIndex, BFFileSpec* outFolder);

    // A library built for the other processor cannot be loaded here; the bridge program
    // beside this plug-in runs it in a process of its own.
    long StartBridgedSession(const BFFileSpec& inLibrary);

    SharedLibSession       mLibSession;
    BFBridgeSession        mBridge;       // open instead of mLibSession for such a library
    UtilStr                mEngineName;   // display name while open

public:
    BFVisualAPI*           mAPI;          // read by the shells after a successful start

protected:
    BFReleaseVisualAPIProc mReleaseAPIFcn;
    BFGetVisualAPIProc     mGetAPIFcn;
};
