/*
 * Turns path text, module paths and shell folder identifiers into one stored path, and that path
 * back into the wide form Windows takes. Relative text is joined to a base folder, by default the
 * executable's, before it is stored. Each edit of mPath ends in OnSpecChanged or sets mNameOffset
 * with it, because the offset fits only the text it was computed from. Module and shell queries go
 * through sCalls, which every spec in the process shares.
 */
#include "BFFileSpec.h"

#include "BFError.h"
#include "BFUnicode.h"

#include <windows.h>
#include <shlobj.h>

namespace {

typedef HRESULT (WINAPI *GetFolderPathProc)(HWND, int, HANDLE, DWORD, LPWSTR);
typedef HRESULT (WINAPI *SpecialFolderLocationProc)(HWND, int, LPITEMIDLIST*);
typedef BOOL (WINAPI *PathFromIDListProc)(LPCITEMIDLIST, LPWSTR);

void* RealGetShellModule()
{
    // Never load the shell ourselves: inside a player, only use it when it is there.
    return (void*) GetModuleHandleA("shell32.dll");
}

void* RealFindProc(void* inModule, const char* inName)
{
    return (void*) GetProcAddress((HMODULE) inModule, inName);
}

unsigned long RealGetModuleFileName(void* inModule, wchar_t* outPath, unsigned long inSize)
{
    return GetModuleFileNameW((HMODULE) inModule, outPath, inSize);
}

const BFFileSpecCalls sRealCalls = { RealGetShellModule, RealFindProc, RealGetModuleFileName };
// Holds a replacement table by address, not as a copy, so that table must stay alive until
// SetSystemCalls is given another one or null.
const BFFileSpecCalls* sCalls = &sRealCalls;

struct ShellProcs {
    GetFolderPathProc         getFolderPath;
    SpecialFolderLocationProc specialFolderLocation;
    PathFromIDListProc        pathFromIDList;
};

// Shell folder identifiers per folder type: first, fallback (-1: none).
struct FolderIDs {
    int first;
    // -1 marks "none" because 0 is a real identifier, CSIDL_DESKTOP.
    int fallback;
};

// Some entries only name a starting point that AssignOSFolder then adjusts: the user profile is
// looked up as the desktop folder and stepped up to its parent.
FolderIDs FolderIDsFor(OSFolderType inType)
{
    switch (inType) {
    case kBFFolderProgramFiles:    return { CSIDL_PROGRAM_FILES, -1 };
    case kBFFolderCommonAppData:   return { CSIDL_COMMON_APPDATA, CSIDL_WINDOWS };
    case kBFFolderCommonProgFiles: return { CSIDL_PROGRAM_FILES_COMMON, CSIDL_WINDOWS };
    case kBFFolderAllUsersProfile: return { CSIDL_COMMON_APPDATA, CSIDL_WINDOWS };
    case kBFFolderDesktopDir:      return { CSIDL_DESKTOPDIRECTORY, CSIDL_DESKTOP };
    case kBFFolderStartPrograms:   return { CSIDL_PROGRAMS, -1 };
    case kBFFolderUserAppData:
    case kBFFolderUserAppData2:    return { CSIDL_APPDATA, CSIDL_PERSONAL };
    case kBFFolderSystemDriveRoot:
    case kBFFolderWindows:         return { CSIDL_WINDOWS, CSIDL_SYSTEM };
    case kBFFolderUserProfile:     return { CSIDL_DESKTOPDIRECTORY, CSIDL_DESKTOP };
    case kBFFolderProgramFilesX86: return { CSIDL_PROGRAM_FILESX86, -1 };
    default:                       return { CSIDL_DESKTOP, -1 };
    }
}

// One attempt at a shell folder; outPath receives the zero-terminated wide path.
bool GetShellFolder(const ShellProcs& inProcs, int inID, wchar_t* outPath)
{
    outPath[0] = 0;
    if (inProcs.getFolderPath && inProcs.getFolderPath(nullptr, inID, nullptr, 0, outPath) >= 0)
        return true;

    if (!inProcs.specialFolderLocation || !inProcs.pathFromIDList)
        return false;
    LPITEMIDLIST idList = nullptr;
    if (inProcs.specialFolderLocation(nullptr, inID, &idList) < 0 || !idList)
        return false;
    outPath[0] = 0;
    bool found = inProcs.pathFromIDList(idList, outPath) == 1;
    // The shell allocates the list and the caller owns it, so it is freed whether or not the
    // conversion worked.
    CoTaskMemFree(idList);
    return found;
}

bool IsSeparator(char inC)
{
    return inC == '\\' || inC == '/';
}

}  // namespace

void BFFileSpec::SetSystemCalls(const BFFileSpecCalls* inCalls)
{
    sCalls = inCalls ? inCalls : &sRealCalls;
}

BFFileSpec::BFFileSpec()
    : mNameOffset(0)
{
}

BFFileSpec::~BFFileSpec()
{
}

const UtilStr* BFFileSpec::toString() const
{
    return &mPath;
}

void BFFileSpec::Assign(const BFFileSpec& inSpec)
{
    mPath.Assign(inSpec.mPath);
    mNameOffset = inSpec.mNameOffset;
}

// Strips a "\\?\" prefix and one trailing separator, then scans back for the last separator:
// "\\?\C:\a\b\" becomes "C:\a\b" with offset 5. GetNativePathname adds the prefix again and would
// take a stored one for a network path.
void BFFileSpec::OnSpecChanged()
{
    // An empty location has no name: keep the offset in step (a stale offset would
    // point past the end of the text).
    if (mPath.Length() == 0) {
        mNameOffset = 0;
        return;
    }

    if (UtilStr::StartsWith("\\\\?\\", true, mPath.CStr(), mPath.Length()))
        mPath.Replace(0, 4, nullptr, 0);

    long len = mPath.Length();
    // Text of three characters or fewer is left alone so that "C:\" keeps its separator.
    if (len > 3 && IsSeparator(mPath.CStr()[len - 1])) {
        mPath.TruncR(1);
        len--;
    }

    const char* s = mPath.CStr();
    long offset = len;
    for (long i = len - 1; i >= 0; i--) {
        if (IsSeparator(s[i])) {
            offset = i + 1;
            break;
        }
    }
    mNameOffset = offset;
}

// Cuts the last component together with its separator: in "C:\a\b" the '\' found is the 5th
// character, so 6 - (5 - 1) = 2 characters go and "C:\a" stays. With no '\' left, as in "C:", the
// path becomes empty.
void BFFileSpec::ParentStep()
{
    long len = mPath.Length();
    if (len > 0 && mPath.CStr()[len - 1] == '\\') {
        mPath.TruncR(1);
        len--;
    }
    int pos = mPath.FindPrevInstanceOf(len, '\\');
    if (pos == 0)
        mPath.Clear(0);
    else
        mPath.TruncR(len - (pos - 1));
    OnSpecChanged();
}

void BFFileSpec::AssignAbsolutePath(const char* inPath, long inLen)
{
    if (!inPath)
        return;
    mPath.Assign(inPath, inLen);
    OnSpecChanged();
}

void BFFileSpec::AssignAbsolutePath(const wchar_t* inPath, long inLen)
{
    if (!inPath)
        return;
    char utf8[2048];
    long n = BFEncodeAsUTF8(inPath, inLen, utf8, sizeof(utf8), false);
    // A count that reaches the buffer size is treated as not fitting, and the path is emptied so
    // that a shortened one cannot name something else.
    if (n >= (long) sizeof(utf8))
        mPath.Clear(0);
    else
        mPath.Assign(utf8, n);
    OnSpecChanged();
}

void BFFileSpec::AssignFromPath(const char* inPath, long inLen)
{
    if (!inPath)
        return;
    if (inLen < 0) {
        inLen = 0;
        while (inPath[inLen])
            inLen++;
    }
    bool absolute = false;
    // Only '\' decides: "skins/a.txt" goes under the executable's folder, while "skins\a.txt" is
    // stored as it is.
    for (long i = 0; i < inLen && !absolute; i++)
        absolute = inPath[i] == '\\';
    if (absolute)
        AssignAbsolutePath(inPath, inLen);
    else
        AssignRelativePath(inPath, inLen);
}

// Drops one leading '\' from inPath and adds one when the base lacks it: "C:\App" and "\x.txt"
// give "C:\App\x.txt". Null or empty text gives the base itself, an empty base gives an empty
// path, and inBase may be this object.
void BFFileSpec::AssignRelativePath(const char* inPath, long inLen, const BFFileSpec& inBase)
{
    if (inBase.mPath.Length() == 0) {
        mPath.Clear(0);
        mNameOffset = 0;
        return;
    }

    if (!inPath)
        inLen = 0;
    else if (inLen < 0) {
        inLen = 0;
        while (inPath[inLen])
            inLen++;
    }
    if (inLen > 0 && inPath[0] == '\\') {
        inPath++;
        inLen--;
    }

    // The text may lie inside our own old path: keep that buffer alive until the end.
    UtilStr keepAlive(mPath);
    if (&inBase != this)
        mPath.Assign(inBase.mPath);

    if (inLen > 0) {
        long len = mPath.Length();
        if (len == 0 || mPath.CStr()[len - 1] != '\\')
            mPath.AppendChar('\\');
        mPath.Append(inPath, inLen);
    }
    OnSpecChanged();
}

void BFFileSpec::AssignRelativePath(const char* inPath, long inLen)
{
    BFFileSpec exeFolder;
    if (exeFolder.AssignFromModule(nullptr) != 0) {
        mPath.Clear(0);
        mNameOffset = 0;
        return;
    }
    exeFolder.ParentStep();
    AssignRelativePath(inPath, inLen, exeFolder);
}

// An empty inSpec leaves this spec with its old path; it is not cleared.
void BFFileSpec::AssignParent(const BFFileSpec& inSpec)
{
    if (inSpec.mPath.Length() == 0)
        return;
    if (&inSpec != this)
        Assign(inSpec);
    ParentStep();
}

// A null module means the running executable. The returned count leaves out the terminator and
// equals the buffer size when the path was cut, so 1023 units is the longest accepted. A failure
// empties the path.
long BFFileSpec::AssignFromModule(void* inModule)
{
    wchar_t path[1024];
    unsigned long n = sCalls->ModuleFileName(inModule, path, 1024);
    long err = 0;
    if (n == 0) {
        err = BFError::TranslateErr(GetLastError(), 0);
        // No path and no reason given is still no path.
        if (err == 0)
            err = kBFErrUnknown;
    } else if (n >= 1024) {
        // The path was cut off to fit the buffer; a truncated path names something else.
        err = kBFErrUnknown;
    }
    if (err != 0) {
        mPath.Clear(0);
        mNameOffset = 0;
        return err;
    }
    AssignAbsolutePath(path, (long) n);
    return 0;
}

long BFFileSpec::AssignProcessDir()
{
    long err = AssignFromModule(nullptr);
    if (err == 0)
        ParentStep();
    return err;
}

// Tries the first identifier, then the fallback, then adjusts the result by folder type. If no
// folder was found, program files gets a fixed path and common application data goes on to the
// user profile; the other types return the error and keep the old path.
long BFFileSpec::AssignOSFolder(OSFolderType inType)
{
    long err = kBFErrUnknown;
    void* shell = sCalls->GetShellModule();
    if (shell) {
        ShellProcs procs;
        procs.getFolderPath = (GetFolderPathProc) sCalls->FindProc(shell, "SHGetFolderPathW");
        procs.specialFolderLocation =
            (SpecialFolderLocationProc) sCalls->FindProc(shell, "SHGetSpecialFolderLocation");
        procs.pathFromIDList = (PathFromIDListProc) sCalls->FindProc(shell, "SHGetPathFromIDListW");

        FolderIDs ids = FolderIDsFor(inType);
        wchar_t path[MAX_PATH + 1];
        if (GetShellFolder(procs, ids.first, path) ||
            (ids.fallback >= 0 && GetShellFolder(procs, ids.fallback, path))) {
            path[MAX_PATH] = 0;
            AssignAbsolutePath(path, -1);
            err = 0;
        }
    }

    switch (inType) {
    case kBFFolderProgramFiles:
        if (err != 0) {
            AssignAbsolutePath("C:\\Program Files\\", -1);
            err = 0;
        }
        break;
    case kBFFolderCommonAppData:
        if (err != 0)
            err = AssignOSFolder(kBFFolderUserProfile);
        break;
    case kBFFolderAllUsersProfile:
    case kBFFolderUserProfile:
        if (err == 0)
            ParentStep();
        break;
    case kBFFolderSystemDriveRoot:
        if (err == 0) {
            if (mPath.Length() == 0)
                err = kBFErrUnknown;
            else {
                // Keeps only the drive letter: "C:\Windows" becomes "C:\". The array has no
                // terminator, hence the explicit length of 3.
                char root[3] = { mPath.CStr()[0], ':', '\\' };
                AssignAbsolutePath(root, 3);
            }
        }
        break;
    default:
        break;
    }
    return err;
}

int BFFileSpec::GetProtocolLen(const char* inStr, long inLen)
{
    if (!inStr)
        return 0;
    for (long i = 0;; i++) {
        if (inLen >= 0 && i >= inLen)
            return 0;
        char c = inStr[i];
        if (inLen < 0 && c == 0)
            return 0;
        bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
        if (word)
            continue;
        if (c != ':')
            return 0;
        // The order of the tests bounds the reads: counted text is checked against inLen first,
        // and in terminated text a 0 after the ':' fails before the second byte is read.
        bool slashes = (inLen < 0 || i + 2 < inLen) && inStr[i + 1] == '/' && inStr[i + 2] == '/';
        if (slashes)
            return (int) i;
    }
}

// A failed attribute query counts as nothing there, whatever the reason. A path too long for the
// buffer arrives as an empty string and also gives 0.
long BFFileSpec::Exists() const
{
    if (mPath.Length() == 0)
        return 0;
    wchar_t native[1024];
    GetNativePathname(native, 1024);
    DWORD attrs = GetFileAttributesW(native);
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

long BFFileSpec::GetNativePathname(UtilStr* outPath) const
{
    if (!outPath)
        return kBFErrBadParam;
    if (mPath.Length() == 0)
        return kBFErrNotOpen;
    outPath->Assign(mPath);
    return 0;
}

int BFFileSpec::GetNativePathname(wchar_t* outBuf, int inBufSize) const
{
    if (!outBuf)
        return 0;
    if (inBufSize <= 0)
        return 0;
    const char* s = mPath.CStr();
    long len = mPath.Length();
    if (len == 0) {
        outBuf[0] = 0;
        return 0;
    }

    long total = 0;
    bool network = len >= 2 && s[0] == '\\' && s[1] == '\\';
    // Network paths and URLs pass without the prefix. The 6 units are the prefix's 4, one
    // character and the terminator. "C:\a" gives "\\?\C:\a", 8 units.
    if (GetProtocolLen(s, len) == 0 && !network && inBufSize >= 6) {
        outBuf[0] = '\\';
        outBuf[1] = '\\';
        outBuf[2] = '?';
        outBuf[3] = '\\';
        total = 4;
    }
    total += BFEncodeAsUTF16(s, len, kBFEncodingUTF8, outBuf + total, inBufSize - total - 1, true);
    // The encoder may fill all but one of the remaining units; a completely filled result could
    // have been cut off, so it is refused. With 1024 units the longest result is 1022.
    if (total >= inBufSize - 1) {
        outBuf[0] = 0;
        return 0;
    }
    outBuf[total] = 0;
    return (int) total;
}

// Keeps the last '\', which ParentStep drops: "C:\a\b" loses 6 - 5 = 1 character, and the name "c"
// gives "C:\a\c". Without a '\' the whole text is replaced.
void BFFileSpec::ReplaceName(const UtilStr& inName)
{
    if (mPath.Length() == 0)
        return;
    // Copied first because inName may be this spec's own Path(), which the cut below changes.
    UtilStr name(inName);
    long len = mPath.Length();
    int pos = mPath.FindPrevInstanceOf(len, '\\');
    if (pos == 0)
        mPath.Clear(0);
    else
        mPath.TruncR(len - pos);
    mPath.Append(name.CStr(), name.Length());
    OnSpecChanged();
}
