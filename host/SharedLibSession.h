// One dynamic library loaded for as long as the session is open, and the look-up of
// its exports. BFVisualAPISession loads the engine library through it; the library's
// own folder is the current directory while it loads, so its neighbours are found.
#pragma once

#include "BFObject.h"
#include "BFFileSpec.h"

class SharedLibSession : public BFObject {
public:
    SharedLibSession();
    virtual ~SharedLibSession();   // ends the session

    // Ends any open session first. 0, kBFErrBadParam for an empty path,
    // kBFErrFileNotFound for a library built for the other processor (not loaded),
    // kBFErrUnknown when the library does not load.
    virtual long StartSession(const BFFileSpec& inLibrary);
    // Unloads the library, if one is loaded.
    virtual void EndSession();
    virtual bool SessionOpen() const;

    // Address of an export; null for a null name, no library or a missing export.
    void* GetSymbol(const char* inName);

    const BFFileSpec& LibSpec() const { return mLibSpec; }

protected:
    bool       mIsOpen;
    BFFileSpec mLibSpec;
    void*      mLibHandle;   // HMODULE
};
