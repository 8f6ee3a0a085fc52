/*
 * Keeps byte text in heap blocks that several strings can share, copying a block only when one of
 * its users is about to change it. Append_Private() allocates the blocks; the other editing
 * methods change text in place when the block is theirs alone and has room, and otherwise go
 * through it for a private copy. mBuf, mPtr and mLen have to change together, because readers use
 * mPtr and mLen without looking at mBuf. Comparison and search are static byte loops over plain
 * pointers, so they also serve text that is in no UtilStr.
 */
#include "UtilStr.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BF.h"

namespace {

// Longest text a string accepts: keeps every block-size sum below 2^31.
const long kMaxStrLen = 0x7FFF0000L;

// AppendFormat gives up on a formatter that keeps failing once this much room was offered.
const long kMaxFormatRoom = 1L << 20;

// A length of zero or more is taken as given, even with a null pointer; Append_Private() relies on
// that to reserve unwritten bytes.
long MeasureLen(const char* inStr, long inLen) {
    if (inLen >= 0)
        return inLen;
    return inStr ? (long) std::strlen(inStr) : 0;
}

// Taking the byte as signed puts 0x80 and up below zero, so UTF-8 multibyte characters sort before
// ASCII. Folding goes to upper case, which leaves '_' (95) after every letter, 'z' having become
// 90.
inline int FoldByte(signed char inByte, bool inCaseSensitive) {
    int c = inByte;
    if (!inCaseSensitive && c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    return c;
}

// Bytes of 0x80 and up are not word bytes, so a non-ASCII letter next to a match counts as a word
// boundary.
inline bool IsWordByte(char inByte) {
    return (inByte >= 'a' && inByte <= 'z') || (inByte >= 'A' && inByte <= 'Z') ||
           (inByte >= '0' && inByte <= '9') || inByte == '_';
}

}  // namespace

// Strings without a block point here, so mPtr can be read without a null check. All of them share
// this byte, so it must stay zero.
char UtilStr::sEmptyStr[1] = {0};

UtilStr::UtilStr() : mBuf(nullptr), mPtr(sEmptyStr), mLen(0) {}

UtilStr::UtilStr(const char* inStr) : UtilStr() {
    Assign(inStr);
}

UtilStr::UtilStr(const UtilStr& inStr) : UtilStr() {
    Assign(inStr);
}

UtilStr::~UtilStr() {
    ReleaseBuf();
}

// Leaves mPtr and mLen as they were, possibly pointing into freed memory: the caller has to set
// both straight afterwards.
void UtilStr::ReleaseBuf() {
    if (mBuf) {
        if (--mBuf->mNumRefs <= 0)
            std::free(mBuf);
        mBuf = nullptr;
    }
}

// Text without a block (mBuf null, mLen above 0) belongs to someone else, so it counts as shared
// and is copied before a write.
bool UtilStr::IsShared() const {
    return mBuf ? mBuf->mNumRefs > 1 : mLen > 0;
}

void UtilStr::Assign(const UtilStr& inStr) {
    // Without this test a sole owner would free its block in ReleaseBuf() and then take it up
    // again.
    if (&inStr == this)
        return;
    ReleaseBuf();
    mBuf = inStr.mBuf;
    mPtr = inStr.mPtr;
    mLen = inStr.mLen;
    if (mBuf)
        mBuf->mNumRefs++;
}

// Works out the new length, picks the present block or a new one, writes the source, and only then
// lets the old block go. A failed allocation returns before any member has changed.
void UtilStr::Append_Private(const char* inSrc, long inLen, bool inReplace) {
    inLen = MeasureLen(inSrc, inLen);
    if (inLen <= 0) {
        if (inReplace) {
            ReleaseBuf();
            mPtr = sEmptyStr;
            mLen = 0;
        }
        return;
    }

    long start = inReplace ? 0 : mLen;
    // Written as a subtraction because start + inLen could overflow a 32-bit long.
    if (inLen > kMaxStrLen - start)
        return;
    long newLen = start + inLen;

    UtilStr_Data* newBuf = nullptr;
    // A block with other users is never written, even if it has room; the strict comparison keeps
    // space for the terminator.
    bool inPlace = mBuf && mBuf->mNumRefs <= 1 && newLen + 1 < mBuf->mDimSize;
    if (!inPlace) {
        // First text gets a fixed 40 bytes of slack, growing text about a quarter of its length up
        // to 20000, so repeated appends seldom reallocate. Assigning 5 bytes gives (5 + 12 + 40) &
        // ~15 = 48, hence mDimSize 40, and text of up to 38 bytes then fits in place.
        long slack = (start == 0) ? 40 : (newLen + 12) / 4 + 40;
        if (slack > 20000)
            slack = 20000;
        long blockSize = (newLen + 12 + slack) & ~15L;
        newBuf = (UtilStr_Data*) bf_malloc(blockSize);
        if (!newBuf)
            return;
        newBuf->mNumRefs = 1;
        newBuf->mDimSize = blockSize - 8;
        if (start > 0)
            std::memcpy(newBuf->Text(), mPtr, start);
    }

    char* text = newBuf ? newBuf->Text() : mPtr;
    // The source may lie inside our own text: the old block stays alive until here.
    if (inSrc)
        std::memmove(text + start, inSrc, inLen);
    if (newBuf) {
        ReleaseBuf();
        mBuf = newBuf;
    }
    mPtr = text;
    mLen = newLen;
    mPtr[mLen] = 0;
}

void UtilStr::AppendChar(char inChar) {
    // Fast path for appending byte by byte; text that is shared, full or without a block takes the
    // general route.
    if (mBuf && mLen + 2 < mBuf->mDimSize && mBuf->mNumRefs <= 1) {
        mPtr[mLen++] = inChar;
        mPtr[mLen] = 0;
    } else {
        Append_Private(&inChar, 1, false);
    }
}

void UtilStr::AppendInt_Private(long long inNum, bool inReplace) {
    char buf[24];
    int len = IntToStr(inNum, buf);
    Append_Private(buf, len, inReplace);
}

int UtilStr::IntToStr(long long inNum, char* outBuf) {
    // Negating in unsigned arithmetic also works for the lowest long long, whose magnitude has no
    // signed form.
    unsigned long long mag = inNum < 0 ? 0ULL - (unsigned long long) inNum : (unsigned long long) inNum;
    int len = 0;
    if (inNum < 0)
        outBuf[len++] = '-';
    int first = len;
    // Digits come out lowest first and are reversed below, the sign staying put: -120 is built as
    // "-021" and ends as "-120". Testing at the end of the loop makes 0 give "0".
    do {
        outBuf[len++] = (char) ('0' + mag % 10);
        mag /= 10;
    } while (mag);
    for (int lo = first, hi = len - 1; lo < hi; lo++, hi--) {
        char c = outBuf[lo];
        outBuf[lo] = outBuf[hi];
        outBuf[hi] = c;
    }
    outBuf[len] = 0;
    return len;
}

void UtilStr::Clear(long inKeepSize) {
    // Keeping the block saves an allocation when the string is refilled; the upper limit stops a
    // short text from holding on to a huge block.
    if (inKeepSize > 0 && mBuf && mBuf->mNumRefs == 1 && inKeepSize < mBuf->mDimSize - 1 &&
        mBuf->mDimSize - inKeepSize < 100000) {
        mPtr[0] = 0;
        mLen = 0;
        return;
    }
    ReleaseBuf();
    mPtr = sEmptyStr;
    mLen = 0;
    if (inKeepSize > 0) {
        // Reserves by assigning unwritten bytes, then sets the length back to 0 so that only the
        // room remains.
        Append_Private(nullptr, inKeepSize, true);
        if (mBuf)
            mPtr[0] = 0;
        mLen = 0;
    }
}

void UtilStr::CopyTo(char* outDest, long inMax) const {
    if (!outDest || inMax <= 0)
        return;
    long n = mLen + 1 < inMax ? mLen + 1 : inMax;
    std::memmove(outDest, mPtr, n);
}

int UtilStr::compare(const char* inA, const char* inB, bool inCaseSensitive) {
    if (!inA)
        inA = sEmptyStr;
    if (!inB)
        inB = sEmptyStr;
    for (;; inA++, inB++) {
        int a = FoldByte(*inA, inCaseSensitive);
        int b = FoldByte(*inB, inCaseSensitive);
        if (a != b)
            return a - b;
        if (a == 0)
            return 0;
    }
}

int UtilStr::compare(const char* inA, long inLenA, const char* inB, long inLenB,
                     bool inCaseSensitive) {
    inLenA = inA ? MeasureLen(inA, inLenA) : 0;
    inLenB = inB ? MeasureLen(inB, inLenB) : 0;
    long common = inLenA < inLenB ? inLenA : inLenB;
    for (long i = 0; i < common; i++) {
        int a = FoldByte(inA[i], inCaseSensitive);
        int b = FoldByte(inB[i], inCaseSensitive);
        if (a != b)
            return a - b;
    }
    // With equal common parts the shorter text comes first: "abc" against "abcd" gives -1.
    return (int) (inLenA - inLenB);
}

const UtilStr* UtilStr::toString() const {
    return this;
}

unsigned long UtilStr::HashCode(bool inCaseSensitive) const {
    return bf_hash(mPtr, mLen, inCaseSensitive);
}

// The argument is the first operand, so the sign is the reverse of strcmp's: "b" compared to an
// argument "a" gives -1. XPtrList's bisection reads a negative result the same way, as the second
// item belonging before the first.
int UtilStr::CompareTo(const BFObject* inObj, bool inCaseSensitive) const {
    const UtilStr* other = inObj ? inObj->toString() : nullptr;
    // A missing text form compares as empty text.
    return compare(other ? other->mPtr : nullptr, other ? other->mLen : 0, mPtr, mLen,
                   inCaseSensitive);
}

// ---------------------------------------------------------------- search

bool UtilStr::StartsWith(const char* inPrefix, bool inCaseSensitive, const char* inStr,
                         long inLen) {
    if (!inPrefix)
        return true;
    if (!inStr)
        return false;
    for (long i = 0;; i++) {
        // The text has ended: it matches only if the prefix ends at the same byte.
        if ((inLen >= 0 && i == inLen) || (inLen < 0 && inStr[i] == 0))
            return inPrefix[i] == 0;
        if (inPrefix[i] == 0)
            return true;
        if (FoldByte(inPrefix[i], inCaseSensitive) != FoldByte(inStr[i], inCaseSensitive))
            return false;
    }
}

int UtilStr::contains(const char* inPattern, long inPatLen, long inStart,
                      bool inCaseSensitive, const char* inStr, long inLen, bool inWholeWord) {
    if (inStart < 0)
        inStart = 0;
    inPatLen = inPattern ? MeasureLen(inPattern, inPatLen) : 0;
    inLen = inStr ? MeasureLen(inStr, inLen) : 0;
    // An empty pattern has no first byte to look for: nothing matches.
    if (inPatLen <= 0 || inLen <= 0)
        return 0;

    // Negative when the pattern is longer than the text, and then the loop below never runs.
    long last = inLen - inPatLen;
    char first = inPattern[0];
    // Both cases of the first byte are worked out once, so most positions are rejected without
    // calling compare().
    char firstAlt = first;
    if (!inCaseSensitive) {
        if (first >= 'a' && first <= 'z')
            firstAlt = (char) (first - ('a' - 'A'));
        else if (first >= 'A' && first <= 'Z')
            firstAlt = (char) (first + ('a' - 'A'));
    }

    for (long i = inStart; i <= last; i++) {
        char c = inStr[i];
        if (c != first && c != firstAlt)
            continue;
        if (compare(inStr + i, inPatLen, inPattern, inPatLen, inCaseSensitive) != 0)
            continue;
        if (inWholeWord) {
            // The search start counts as a word boundary, whatever byte lies before it.
            char before = (i == inStart) ? 0 : inStr[i - 1];
            if (IsWordByte(before))
                continue;
            long after = i + inPatLen;
            if (after < inLen && IsWordByte(inStr[after]))
                continue;
        }
        return (int) (i + 1);
    }
    return 0;
}

int UtilStr::FindPrevInstanceOf(long inPos, char inChar) const {
    long i = (inPos < mLen ? inPos : mLen) - 1;
    for (; i >= 0; i--) {
        if (mPtr[i] == inChar)
            return (int) (i + 1);
    }
    return 0;
}

// ---------------------------------------------------------------- editing

int UtilStr::Replace(long inOffset, long inCount, const char* inStr, long inLen) {
    // With a null source the length is the number of bytes to leave open, and a negative one means
    // none.
    inLen = inStr ? MeasureLen(inStr, inLen) : (inLen > 0 ? inLen : 0);
    if (inOffset < 0)
        inOffset = 0;
    if (inOffset > mLen)
        inOffset = mLen;
    if (inCount < 0)
        inCount = 0;
    if (inCount > mLen - inOffset)
        inCount = mLen - inOffset;
    long end = inOffset + inCount;
    long tail = mLen - end;

    if (inLen == 0 && inCount > 0) {
        if (inOffset == 0 && !mBuf) {
            // Text we do not own: just step over the deleted head.
            mPtr += inCount;
            mLen -= inCount;
            return (int) -inCount;
        }
        // Cutting off the end needs no tail move, and TruncR() already deals with shared blocks
        // and with text that becomes empty.
        if (end == mLen) {
            TruncR(inCount);
            return (int) -inCount;
        }
    }
    if (inCount == 0 && inLen == 0)
        return 0;

    long oldLen = mLen;
    if (inLen > kMaxStrLen - (oldLen - inCount))
        return 0;
    long newLen = oldLen + inLen - inCount;

    // Moving the tail first would overwrite new text taken from our own text at or
    // after the offset; such a source goes through the copy below instead.
    bool srcInOwnTail = false;
    if (inStr && inLen > 0) {
        uintptr_t src = (uintptr_t) inStr;
        uintptr_t lo = (uintptr_t) (mPtr + inOffset);
        uintptr_t hi = mBuf ? (uintptr_t) (mBuf->Text() + mBuf->mDimSize)
                            : (uintptr_t) (mPtr + oldLen + 1);
        srcInOwnTail = src < hi && src + (uintptr_t) inLen > lo;
    }

    // In place the tail moves first, to open or close the gap. Replacing 2 bytes at offset 1 of
    // "abcde" by "X" moves "de" to offset 2, then writes the X: "aXde".
    if (!IsShared() && mBuf && newLen + 1 < mBuf->mDimSize && !srcInOwnTail) {
        std::memmove(mPtr + inOffset + inLen, mPtr + end, tail);
        if (inStr)
            std::memmove(mPtr + inOffset, inStr, inLen);
    } else {
        UtilStr old(*this);  // keeps the old text (and a source inside it) alive
        // The second reference held by old rules out the in-place path, so this gives a new block
        // or changes nothing, which the pointer comparison below detects.
        Append_Private(nullptr, newLen, true);
        if (mPtr == old.mPtr)
            return 0;  // no block to be had: the string keeps its text
        std::memcpy(mPtr, old.mPtr, inOffset);
        std::memcpy(mPtr + inOffset + inLen, old.mPtr + end, tail);
        if (inStr)
            std::memmove(mPtr + inOffset, inStr, inLen);
    }
    mLen = newLen;
    mPtr[mLen] = 0;
    return (int) (newLen - oldLen);
}

int UtilStr::TruncR(long inCount) {
    if (inCount <= 0 || mLen <= 0)
        return 0;
    if (inCount >= mLen) {
        long missing = inCount - mLen;
        Clear(0);
        return (int) missing;
    }
    if (!IsShared()) {
        mLen -= inCount;
        mPtr[mLen] = 0;
    } else {
        // Writing a zero into a shared block would cut the text of its other users too, so the
        // shorter text is copied to a new block.
        Append_Private(mPtr, mLen - inCount, true);
    }
    return 0;
}

void UtilStr::AppendFormat(const char* inFormat, ...) {
    if (!inFormat)
        return;
    long start = mLen;
    // Reserving raises mLen by 150; start remembers where the real text ends.
    if (!mBuf)
        Append_Private(nullptr, 150, false);

    while (mBuf) {
        if (IsShared()) {
            Append_Private(mPtr, mLen, true);
            // Empty text gives a shared block up rather than copying it: room again.
            if (!mBuf)
                Append_Private(nullptr, 150, false);
            if (!mBuf || IsShared())
                break;
        }
        // Output goes right after the old text, over the reserved bytes. From empty, 150 reserved
        // bytes give mDimSize 184 and room 183; if 200 characters are needed, the next round adds
        // 1000 bytes and has room 1479.
        long room = mBuf->mDimSize - start - 1;
        int result = -1;
        if (room > 10) {
            va_list args;
            va_start(args, inFormat);
            result = std::vsnprintf(mPtr + start, (size_t) room, inFormat, args);
            va_end(args);
            // A result equal to room or larger means the output was cut short, so it is formatted
            // again with more space. va_start is repeated for each try because vsnprintf uses up
            // the argument list.
            if (result >= 0 && result < room) {
                mLen = start + result;
                return;
            }
        }
        // A formatter that fails outright (not for want of room) is not fed forever.
        if (result < 0 && room >= kMaxFormatRoom)
            break;
        long before = mLen;
        Append_Private(nullptr, 1000, false);
        if (mLen == before)
            break;  // heap exhausted
    }
    // Failed: drop whatever was reserved or half written.
    if (mBuf && !IsShared()) {
        mLen = start;
        mPtr[mLen] = 0;
    }
}
