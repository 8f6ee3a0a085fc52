/*
 * Splits buffered text into lines, keeping its place in mPos and its state in mStatus. When the
 * buffer runs out, OnEndOfStream ends the stream, or an override may install more text and leave
 * mStatus at 0. Tie must come before the first read, since a new stream starts as not open.
 */
#include "BFIStream.h"

#include "BFError.h"

namespace {

bool IsLineEnd(unsigned char inC, bool inStopAtSpace)
{
    return inStopAtSpace ? inC <= 32 : (inC == 10 || inC == 13);
}

}  // namespace

BFIStream::BFIStream()
{
    Init();
}

BFIStream::~BFIStream()
{
}

void BFIStream::Init()
{
    mStatus = kBFErrNotOpen;
    mPos = 0;
    mBufPtr = nullptr;
    mBufLen = 0;
}

void BFIStream::Tie(const UtilStr& inSource)
{
    mSource.Assign(inSource);
    mPos = 0;
    mBufPtr = mSource.CStr();
    mBufLen = mSource.Length();
    mStatus = 0;
}

void BFIStream::OnEndOfStream()
{
    mStatus = kBFErrEndOfStream;
}

long BFIStream::Read_Private(const char** outText, bool inStopAtSpace)
{
    *outText = nullptr;
    if (mStatus != 0)
        return 0;

    for (;;) {
        while (mPos < mBufLen && (unsigned char) mBufPtr[mPos] <= 32)
            mPos++;
        if (mPos < mBufLen)
            break;
        mPos = mBufLen;
        OnEndOfStream();
        if (mStatus != 0)
            return 0;
    }

    long start = mPos;
    long end = start;
    while (end < mBufLen && !IsLineEnd((unsigned char) mBufPtr[end], inStopAtSpace))
        end++;
    if (end < mBufLen) {
        *outText = mBufPtr + start;
        // Steps past the CR of a CR LF pair; the next read skips the LF as leading white space.
        mPos = end + 1;
        return end - start;
    }

    // The line runs past this buffer: collect it across refills.
    mLine.Assign(mBufPtr + start, end - start);
    mPos = mBufLen;
    bool ended = false;
    while (!ended) {
        OnEndOfStream();
        if (mStatus != 0)
            break;
        while (mPos < mBufLen) {
            char c = mBufPtr[mPos++];
            if (IsLineEnd((unsigned char) c, inStopAtSpace)) {
                ended = true;
                break;
            }
            mLine.AppendChar(c);
        }
    }
    *outText = mLine.CStr();
    return mLine.Length();
}

// A last line without a line end comes back with the status already nonzero: for "a\nb" the second
// call gives "b" and kBFErrEndOfStream, so callers must look at the text too.
long BFIStream::Readln(UtilStr* outLine)
{
    const char* text = nullptr;
    long len = Read_Private(&text, false);
    if (outLine)
        outLine->Assign(text, len);
    return mStatus;
}
