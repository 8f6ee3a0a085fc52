/*
 * Wraps one Win32 file handle and returns framework codes, 0 for success. OpenFile records an
 * access mode that the later calls check: the sequential modes accept no position but 0, while the
 * random and read-write modes can move freely. ReadFromFile and ReadFile do a whole job with a
 * local BFFile that they open, measure, read and close. The table behind sCalls is shared by all
 * instances.
 */
#include "BFFile.h"

#include "BFError.h"

#include <windows.h>

namespace {

const long long kBFBadTell = -2147483647LL;

void* RealCreateFileW(const wchar_t* inPath, unsigned long inAccess, unsigned long inShare,
                      unsigned long inCreation)
{
    return CreateFileW(inPath, inAccess, inShare, nullptr, inCreation, 0, nullptr);
}

const BFFileCalls sRealCalls = { RealCreateFileW };
const BFFileCalls* sCalls = &sRealCalls;

// Must run straight after the failed call, before another Windows call can replace the thread's
// last error. Domain 0 is kBFErrDomainOS.
long TranslateLastError()
{
    return BFError::TranslateErr((long) GetLastError(), 0);
}

}  // namespace

void BFFile::SetSystemCalls(const BFFileCalls* inCalls)
{
    // Only the pointer is kept, so the caller's table must outlive its use; null brings the real
    // calls back.
    sCalls = inCalls ? inCalls : &sRealCalls;
}

BFFile::BFFile()
    : mHandle(nullptr), mAccess(kBFFileNoAccess), mBytesWritten(0)
{
}

BFFile::~BFFile()
{
    // The result is dropped here; a caller that must know whether the end of file was set has to
    // call Close itself.
    Close();
}

long BFFile::OpenFile(const BFFileSpec& inSpec, BFFileAccess inAccess)
{
    // Whatever was open is closed first, even if the new open then fails.
    Close();
    if (inSpec.Path().Length() == 0)
        return kBFErrFileNotFound;

    bool reads = inAccess == kBFFileReadSeq || inAccess == kBFFileReadRandom || inAccess == kBFFileReadWrite;
    bool writes = inAccess == kBFFileWriteSeq || inAccess == kBFFileReadWrite;
    DWORD access = (reads ? GENERIC_READ : 0) | (writes ? GENERIC_WRITE : 0);
    // A writer shuts out other opens, while readers share with readers. OPEN_ALWAYS creates a
    // missing file but keeps the contents of an existing one, which is why Close has to cut the
    // old tail after a sequential write.
    DWORD share = writes ? 0 : FILE_SHARE_READ;
    DWORD creation = writes ? OPEN_ALWAYS : OPEN_EXISTING;

    wchar_t native[512];
    inSpec.GetNativePathname(native, 512);
    HANDLE h = (HANDLE) sCalls->OpenWide(native, access, share, creation);
    DWORD sysErr = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        sysErr = GetLastError();
        // Windows 9x has CreateFileW only as a stub that fails with this code, so the open is
        // repeated with the narrow path. The repeat does not go through sCalls.
        if (sysErr == ERROR_CALL_NOT_IMPLEMENTED) {
            UtilStr path;
            inSpec.GetNativePathname(&path);
            h = CreateFileA(path.CStr(), access, share, nullptr, creation, 0, nullptr);
            sysErr = (h == nullptr || h == INVALID_HANDLE_VALUE) ? GetLastError() : 0;
        }
    }
    bool opened = h != nullptr && h != INVALID_HANDLE_VALUE;
    if (!opened) {
        long err = BFError::TranslateErr((long) sysErr, 0);
        // A failed open whose last error was 0 would translate to success, so it is given
        // kBFErrFailed.
        return err != 0 ? err : kBFErrFailed;
    }

    mHandle = h;
    mBytesWritten = 0;
    mAccess = inAccess;
    if (inAccess == kBFFileReadSeq || inAccess == kBFFileWriteSeq)
        return Seek(0);
    return 0;
}

long BFFile::OpenFile(const char* inPath, BFFileAccess inAccess)
{
    BFFileSpec spec;
    spec.AssignFromPath(inPath, -1);
    return OpenFile(spec, inAccess);
}

long BFFile::Close()
{
    if (!mHandle)
        return kBFErrNotOpen;
    long err = 0;
    // A sequential write ends the file where the writing stopped.
    if (mAccess == kBFFileWriteSeq && !SetEndOfFile((HANDLE) mHandle))
        err = TranslateLastError();
    // The handle is closed even if setting the end failed; if both calls fail, the second error is
    // the one returned.
    if (!CloseHandle((HANDLE) mHandle))
        err = TranslateLastError();
    mHandle = nullptr;
    return err;
}

long long BFFile::Size()
{
    if (!mHandle)
        return 0;
    DWORD high = 0;
    SetLastError(0);
    DWORD low = GetFileSize((HANDLE) mHandle, &high);
    // A low word of 0xFFFFFFFF can be part of a real size, so only a last error set since the
    // reset above means failure. A failure gives 0, the same as an empty file.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    return ((long long) high << 32) | low;
}

long long BFFile::Tell()
{
    if (!mHandle)
        return kBFBadTell;
    LONG high = 0;
    DWORD low = SetFilePointer((HANDLE) mHandle, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && high == -1)
        return kBFBadTell;
    return (long long) (((unsigned long long) (DWORD) high << 32) | low);
}

long BFFile::SeekEnd()
{
    if (!mHandle || (mAccess != kBFFileReadRandom && mAccess != kBFFileReadWrite))
        return kBFErrNotOpen;
    LONG high = 0;
    SetLastError(0);
    DWORD low = SetFilePointer((HANDLE) mHandle, 0, &high, FILE_END);
    DWORD sysErr = low == INVALID_SET_FILE_POINTER ? GetLastError() : 0;
    return BFError::TranslateErr((long) sysErr, 0);
}

long BFFile::Seek(long long inPos)
{
    if (inPos < 0)
        return kBFErrBadPosition;
    if (!mHandle)
        return kBFErrNotOpen;
    // Sequential modes can only rewind.
    if ((mAccess == kBFFileReadSeq || mAccess == kBFFileWriteSeq) && inPos != 0)
        return kBFErrBadPosition;
    // The position travels as two 32-bit halves: 5368709120 (5 * 2^30) splits into high 1 and low
    // 1073741824.
    LONG high = (LONG) (inPos >> 32);
    // A position whose low word equals the invalid value is still valid: only a set
    // error code tells a failure.
    SetLastError(0);
    DWORD low = SetFilePointer((HANDLE) mHandle, (LONG) (DWORD) inPos, &high, FILE_BEGIN);
    DWORD sysErr = low == INVALID_SET_FILE_POINTER ? GetLastError() : 0;
    return BFError::TranslateErr((long) sysErr, 0);
}

long BFFile::Read(void* outDest, long inCount, long* outRead)
{
    long done = 0;
    long err = 0;
    if (inCount < 0)
        err = kBFErrBadParam;
    else if (!mHandle || (mAccess != kBFFileReadSeq && mAccess != kBFFileReadRandom && mAccess != kBFFileReadWrite))
        err = kBFErrNotOpen;
    else if (!outDest) {
        // A null destination skips inCount bytes by seeking, so in sequential mode it gives
        // kBFErrBadPosition unless the target is 0. Skipping past the end is not detected here.
        err = Seek(Tell() + inCount);
        if (err == 0)
            done = inCount;
    } else {
        DWORD got = 0;
        if (!::ReadFile((HANDLE) mHandle, outDest, (DWORD) inCount, &got, nullptr))
            err = TranslateLastError();
        done = (long) got;
        // Fewer bytes than asked is an error, yet *outRead still tells how many came: 100 asked
        // with 40 left gives 40 and kBFErrIOError.
        if (err == 0 && done < inCount)
            err = kBFErrIOError;
    }
    if (outRead)
        *outRead = done;
    return err;
}

long BFFile::Write(const void* inSrc, long inCount, long* outWritten)
{
    long done = 0;
    long err = 0;
    if (inCount < 0)
        err = kBFErrBadParam;
    else if (!mHandle || (mAccess != kBFFileWriteSeq && mAccess != kBFFileReadWrite))
        err = kBFErrNotOpen;
    else if (!inSrc) {
        err = Seek(Tell() + inCount);
        if (err == 0)
            done = inCount;
    } else {
        DWORD put = 0;
        if (!::WriteFile((HANDLE) mHandle, inSrc, (DWORD) inCount, &put, nullptr))
            err = TranslateLastError();
        done = (long) put;
        if (err == 0 && done < inCount)
            err = kBFErrIOError;
    }
    // Counts only complete writes, and also bytes skipped with a null source; a short write adds
    // nothing.
    if (err == 0)
        mBytesWritten += inCount;
    if (outWritten)
        *outWritten = done;
    return err;
}

// A negative inCount reads to the end. If the file ends early, the bytes that exist are delivered
// with kBFErrPartialRead; after any other error outData is cleared.
long BFFile::ReadFromFile(const BFFileSpec& inSpec, long long inPos, long inCount, UtilStr* outData)
{
    if (!outData)
        return kBFErrBadParam;

    BFFile file;
    long err = file.OpenFile(inSpec, inPos == 0 ? kBFFileReadSeq : kBFFileReadRandom);
    bool isShort = false;
    if (err == 0) {
        long long size = file.Size();
        long long rest = size - inPos;
        if (inCount < 0) {
            // The count has to fit a long, so a remainder of 2147483647 bytes or more is refused.
            if (rest >= 2147483647LL)
                err = kBFErrTooBig;
            else
                inCount = (long) rest;
        }
        if (err == 0 && (inPos < 0 || inPos > size))
            err = kBFErrBadPosition;
        // With size 100, inPos 90 and inCount 20, the count is cut to 10 and the result marked
        // short. inPos equal to size is allowed and gives empty data.
        if (err == 0 && inPos + inCount > size) {
            inCount = (long) rest;
            isShort = true;
        }
    }
    if (err == 0 && inPos > 0)
        err = file.Seek(inPos);
    if (err == 0) {
        // Room for exactly inCount bytes in one step, filled by one read.
        outData->Replace(0, outData->Length(), nullptr, inCount);
        // The length shows whether the string could grow; reading without this check could write
        // past its buffer.
        if (outData->Length() != inCount)
            err = kBFErrNoMemory;
        else if (inCount > 0)
            err = file.Read(const_cast<char*>(outData->CStr()), inCount, nullptr);
    }
    if (err == 0 && isShort)
        err = kBFErrPartialRead;

    file.Close();
    if (err != 0 && err != kBFErrPartialRead)
        outData->Clear(0);
    return err;
}

long BFFile::ReadFile(const BFFileSpec& inSpec, UtilStr* outData, long inMaximum)
{
    if (!outData)
        return kBFErrBadParam;
    // The largest maximum cannot be asked for one byte more: it is no maximum at all.
    if (inMaximum < 0 || inMaximum == 2147483647L)
        return ReadFromFile(inSpec, 0, -1, outData);

    // Asking for one byte too many shows whether the file is longer than the maximum. With
    // inMaximum 10, a file of 10 bytes comes up short of 11 and counts as success, while one of 11
    // or more fills the request and returns kBFErrTruncated.
    long err = ReadFromFile(inSpec, 0, inMaximum + 1, outData);
    if (err == kBFErrPartialRead)
        return 0;
    if (err == 0) {
        outData->TruncR(outData->Length() - inMaximum);
        return kBFErrTruncated;
    }
    return err;
}
