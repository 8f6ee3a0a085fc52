// Loading one dynamic library with its own folder as the current directory.
#include "SharedLibSession.h"

#include <windows.h>

#include "BFError.h"
#include "BFLibraryArchitecture.h"

namespace {
const DWORD kCurDirUnits = 1024;
const int   kLibPathUnits = 1024;
}

SharedLibSession::SharedLibSession()
    : mIsOpen(false), mLibHandle(nullptr)
{
}

SharedLibSession::~SharedLibSession()
{
    SharedLibSession::EndSession();
}

long SharedLibSession::StartSession(const BFFileSpec& inLibrary)
{
    EndSession();
    if (inLibrary.Path().Length() == 0)
        return kBFErrBadParam;

    wchar_t libPath[kLibPathUnits];
    if (inLibrary.GetNativePathname(libPath, kLibPathUnits) <= 0)
        libPath[0] = 0;
    // A library built for the other processor would never load here (a 32-bit engine in
    // a 64-bit player's folder, or the reverse): for this process there is no such
    // library, which is not the same as one that is broken.
    if (libPath[0] != 0 && BFLibraryArchitecture::IsForOtherProcessor(libPath))
        return kBFErrFileNotFound;

    wchar_t savedDir[kCurDirUnits];
    DWORD savedLen = GetCurrentDirectoryW(kCurDirUnits - 1, savedDir);

    // Libraries the engine imports are looked for in the current directory, so the
    // engine's folder is made current while it loads.
    BFFileSpec libDir;
    libDir.AssignParent(inLibrary);
    wchar_t dirPath[kLibPathUnits];
    if (libDir.GetNativePathname(dirPath, kLibPathUnits) > 0)
        SetCurrentDirectoryW(dirPath);

    HMODULE lib = nullptr;
    if (libPath[0] != 0)
        lib = LoadLibraryW(libPath);

    if (savedLen >= 1 && savedLen <= kCurDirUnits - 1)
        SetCurrentDirectoryW(savedDir);

    if (lib == nullptr)
        return kBFErrUnknown;
    mLibHandle = lib;
    mIsOpen = true;
    mLibSpec.Assign(inLibrary);
    return 0;
}

void SharedLibSession::EndSession()
{
    if (!mIsOpen)
        return;
    if (mLibHandle != nullptr)
        FreeLibrary(static_cast<HMODULE>(mLibHandle));
    mLibHandle = nullptr;
    mIsOpen = false;
}

bool SharedLibSession::SessionOpen() const
{
    return mIsOpen;
}

void* SharedLibSession::GetSymbol(const char* inName)
{
    if (inName == nullptr || !mIsOpen || mLibHandle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mLibHandle), inName));
}
