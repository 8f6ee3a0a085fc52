// Line reader over a UtilStr: hands out one line at a time, skipping blank lines and
// leading white space. Lines inside the buffer are handed out uncopied. Used by the
// engine loader for "info.txt".
#pragma once

#include "UtilStr.h"

class BFIStream {
public:
    BFIStream();
    virtual ~BFIStream();
    virtual void Init();

    void Tie(const UtilStr& inSource);
    // Assigns the next line (empty text when none) and returns the stream status.
    long Readln(UtilStr* outLine);
    long Status() const { return mStatus; }

protected:
    long Read_Private(const char** outText, bool inStopAtSpace);
    virtual void OnEndOfStream();

    long        mPos;
    const char* mBufPtr;
    long        mBufLen;
    long        mStatus;
    UtilStr     mLine;
    UtilStr     mSource;
};
