// An open file in one of four access modes, and whole-file reads into a UtilStr.
// The engine loader reads description files through ReadFile; the Media Player
// plug-in reads cover-art files. Every failure is a framework error code.
#pragma once

#include "BFObject.h"
#include "BFFileSpec.h"
#include "UtilStr.h"

typedef unsigned char BFFileAccess;
enum : unsigned char {
    kBFFileNoAccess   = 0,
    kBFFileReadSeq    = 1,   // read from the start, sequentially
    kBFFileReadRandom = 2,
    kBFFileWriteSeq   = 3,   // write from the start; Close cuts the file off
    kBFFileReadWrite  = 4
};

// The wide-character open behind OpenFile (arguments as CreateFileW, no security
// attributes, flags or template). Tests replace it to script failures the system
// cannot be made to give.
struct BFFileCalls {
    void* (*OpenWide)(const wchar_t* inPath, unsigned long inAccess, unsigned long inShare,
                         unsigned long inCreation);
};

class BFFile : public BFObject {
public:
    BFFile();
    virtual ~BFFile();

    virtual long OpenFile(const BFFileSpec& inSpec, BFFileAccess inAccess);
    virtual long OpenFile(const char* inPath, BFFileAccess inAccess);
    virtual long Close();
    virtual long long Size();
    virtual long long Tell();
    virtual long SeekEnd();
    virtual long Seek(long long inPos);
    virtual long Read(void* outDest, long inCount, long* outRead = nullptr);
    virtual long Write(const void* inSrc, long inCount, long* outWritten = nullptr);

    // A stretch of a file; a negative count reads to the end.
    static long ReadFromFile(const BFFileSpec& inSpec, long long inPos, long inCount, UtilStr* outData);
    // The whole file, or at most inMaximum bytes (negative: no maximum).
    static long ReadFile(const BFFileSpec& inSpec, UtilStr* outData, long inMaximum = -1);

    // Null restores the real call.
    static void SetSystemCalls(const BFFileCalls* inCalls);

    bool IsOpen() const { return mHandle != nullptr; }
    long long BytesWritten() const { return mBytesWritten; }

protected:
    void*        mHandle;
    BFFileAccess mAccess;
    long long    mBytesWritten;
};
