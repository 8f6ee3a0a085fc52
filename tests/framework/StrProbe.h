// Test-only view of a UtilStr's storage: lets the tests check the block sizes,
// reference counts and sharing that the string promises.
#pragma once

#include "UtilStr.h"

class StrProbe : public UtilStr {
public:
    StrProbe() {}
    StrProbe(const char* inStr) : UtilStr(inStr) {}
    StrProbe(const UtilStr& inStr) : UtilStr(inStr) {}

    long Capacity() const { return mBuf ? mBuf->mDimSize : 0; }
    long Refs() const { return mBuf ? mBuf->mNumRefs : 0; }
    const void* Block() const { return mBuf; }
    bool PointsAtSharedEmpty() const { return mPtr == sEmptyStr; }

    void Raw(const char* inSrc, long inLen, bool inReplace) { Append_Private(inSrc, inLen, inReplace); }

    // Makes the string refer to text it does not own (no buffer).
    void WrapUnowned(char* inText, long inLen) {
        ReleaseBuf();
        mPtr = inText;
        mLen = inLen;
    }
};
