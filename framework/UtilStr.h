// The framework's byte string (UTF-8 by convention) with a shared, reference-counted,
// copy-on-write buffer. Used for every path, name and text in both plug-ins; copying
// costs a reference count. Not thread-safe: a shared buffer stays on one thread.
#pragma once

#include <cstddef>
#include <cstdio>

#include "BFObject.h"

// The formatter AppendFormat uses is checked against its own conversions.
#ifdef __MINGW_PRINTF_FORMAT
#define BF_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define BF_PRINTF_FORMAT printf
#endif

// One malloc'ed block, its size a multiple of 16: an 8-byte header, then the text.
struct UtilStr_Data {
    long mNumRefs;   // strings using this block
    long mDimSize;   // bytes available in mData (block size - 8)
    char mData[8];   // really mDimSize bytes: reach them through Text()

    // The text storage as a pointer into the whole block, so that offsets up to
    // mDimSize stay inside the object addressed (mData itself declares only 8 bytes).
    char* Text() { return reinterpret_cast<char*>(this) + offsetof(UtilStr_Data, mData); }
};
static_assert(offsetof(UtilStr_Data, mData) == 8, "header is two 32-bit fields");

class UtilStr : public BFObject {
public:
    UtilStr();
    UtilStr(const char* inStr);
    UtilStr(const UtilStr& inStr);
    virtual ~UtilStr();

    UtilStr& operator=(const UtilStr& inStr) { Assign(inStr); return *this; }
    UtilStr& operator=(const char* inStr) { Assign(inStr); return *this; }

    // Shares inStr's buffer; no bytes are copied.
    void Assign(const UtilStr& inStr);
    // A negative length means the text ends at its first zero byte (null: empty).
    void Assign(const char* inStr, long inLen = -1) { Append_Private(inStr, inLen, true); }
    void Append(const char* inStr, long inLen = -1) { Append_Private(inStr, inLen, false); }
    void AppendChar(char inChar);
    void AssignInt(long long inNum) { AppendInt_Private(inNum, true); }
    void AppendInt(long long inNum) { AppendInt_Private(inNum, false); }

    // Appends UTF-16 text converted to UTF-8 (wchar_t is a 16-bit unit on this target).
    // Lives with the text encodings in BFUnicode.cpp.
    void AppendUTF16(const wchar_t* inStr, long inLen = -1);

    // Empties the string. An unshared buffer with room for inKeepSize bytes is kept
    // (unless it is 100000 or more bytes larger); Clear(0) always drops the buffer.
    void Clear(long inKeepSize = 0);

    // Copies min(Length() + 1, inMax) bytes: no terminator when inMax <= Length().
    void CopyTo(char* outDest, long inMax) const;

    long Length() const { return mLen; }
    const char* CStr() const { return mPtr; }

    // Byte-wise comparison, bytes taken as signed; case folding touches only a-z.
    // Result: first minus second at the first difference (counted form: else lenA - lenB).
    static int compare(const char* inA, const char* inB, bool inCaseSensitive);
    static int compare(const char* inA, long inLenA, const char* inB, long inLenB,
                       bool inCaseSensitive);

    // Decimal text of inNum into outBuf (at least 22 bytes), zero-terminated; returns its length.
    static int IntToStr(long long inNum, char* outBuf);

    // --- search (1-based results, 0 = not found) ---

    // Whether inStr (inLen bytes, negative: up to its zero byte) begins with inPrefix.
    static bool StartsWith(const char* inPrefix, bool inCaseSensitive, const char* inStr,
                           long inLen = -1);

    // 1-based position of the first match of the pattern at or after the 0-based
    // inStart; with inWholeWord only matches not touching letters, digits or '_'.
    static int contains(const char* inPattern, long inPatLen, long inStart,
                        bool inCaseSensitive, const char* inStr, long inLen = -1,
                        bool inWholeWord = false);

    // 1-based position of the last inChar at or before the 1-based inPos.
    int FindPrevInstanceOf(long inPos, char inChar) const;

    // --- editing (0-based offsets) ---

    // Replaces inCount bytes at inOffset by the new text (null: left unwritten for the
    // caller). The new text may lie inside this string. Returns new length - old length.
    int Replace(long inOffset, long inCount, const char* inStr, long inLen = -1);

    // Removes inCount bytes from the end; returns how many of them were not there.
    int TruncR(long inCount);

    // printf-style append.
    void AppendFormat(const char* inFormat, ...) __attribute__((format(BF_PRINTF_FORMAT, 2, 3)));

    // BFObject
    const UtilStr* toString() const override;
    unsigned long HashCode(bool inCaseSensitive) const override;
    int CompareTo(const BFObject* inObj, bool inCaseSensitive) const override;

protected:
    // The one primitive that writes text: assigns (inReplace) or appends inLen bytes.
    // A null inSrc with a positive length reserves the bytes unwritten. If the heap
    // cannot supply a block the string is left as it was (callers that reserve bytes
    // check Length() before writing into them).
    void Append_Private(const char* inSrc, long inLen, bool inReplace);
    void AppendInt_Private(long long inNum, bool inReplace);

    // Drops this string's reference to mBuf (freeing the block on the last one).
    void ReleaseBuf();
    bool IsShared() const;

    UtilStr_Data* mBuf;   // null when the string owns no storage
    char* mPtr;           // first text byte, never null; mPtr[mLen] == 0
    long mLen;

    static char sEmptyStr[1];
};
