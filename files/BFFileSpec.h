// A file or folder location: UTF-8 path text with '\' separators, normalised after
// every change. The engine loader, the file layer and the player plug-ins name every
// file through one of these and get the native wide path from it.
#pragma once

#include "BFObject.h"
#include "UtilStr.h"

// Well-known folders for BFFileSpec::AssignOSFolder.
typedef unsigned char OSFolderType;
enum : unsigned char {
    kBFFolderDesktop          = 0,
    kBFFolderProgramFiles     = 1,
    kBFFolderCommonAppData    = 2,
    kBFFolderCommonProgFiles  = 3,
    kBFFolderAllUsersProfile  = 4,
    kBFFolderDesktopDir       = 5,
    kBFFolderStartPrograms    = 6,
    kBFFolderUserAppData      = 7,
    kBFFolderUserAppData2     = 8,
    kBFFolderSystemDriveRoot  = 9,
    kBFFolderWindows          = 10,
    kBFFolderUserProfile      = 11,
    kBFFolderProgramFilesX86  = 12    // where 32-bit programs are installed on 64-bit Windows
};

// The system calls behind the module and shell-folder assignments. The defaults take
// the shell module only when it is already loaded and look every shell function up by
// name; tests replace them to script answers the system cannot be made to give.
struct BFFileSpecCalls {
    void* (*GetShellModule)();
    void* (*FindProc)(void* inModule, const char* inName);
    unsigned long (*ModuleFileName)(void* inModule, wchar_t* outPath, unsigned long inSize);
};

class BFFileSpec : public BFObject {
public:
    BFFileSpec();
    virtual ~BFFileSpec();
    virtual const UtilStr* toString() const;

    // Shares the other's path buffer.
    void Assign(const BFFileSpec& inSpec);

    void AssignAbsolutePath(const char* inPath, long inLen = -1);
    void AssignAbsolutePath(const wchar_t* inPath, long inLen = -1);
    // Text with a '\' is absolute; anything else is relative to the executable's folder.
    void AssignFromPath(const char* inPath, long inLen = -1);
    void AssignRelativePath(const char* inPath, long inLen, const BFFileSpec& inBase);
    // Relative to the executable's folder, never to the current directory.
    void AssignRelativePath(const char* inPath, long inLen = -1);
    void AssignParent(const BFFileSpec& inSpec);
    long AssignProcessDir();
    long AssignFromModule(void* inModule);
    long AssignOSFolder(OSFolderType inType);

    static int GetProtocolLen(const char* inStr, long inLen = -1);

    // 0: nothing there, 1: a file, 2: a folder.
    long Exists() const;
    long GetNativePathname(UtilStr* outPath) const;
    // Wide path with the "\\?\" long-path prefix where it applies; returns units
    // written (terminator not counted), 0 when it does not fit.
    int GetNativePathname(wchar_t* outBuf, int inBufSize) const;

    void ReplaceName(const UtilStr& inName);

    // Null restores the real calls.
    static void SetSystemCalls(const BFFileSpecCalls* inCalls);

    const UtilStr& Path() const { return mPath; }
    long NameOffset() const { return mNameOffset; }

protected:
    void OnSpecChanged();
    void ParentStep();

    long    mNameOffset;
    UtilStr mPath;
};
