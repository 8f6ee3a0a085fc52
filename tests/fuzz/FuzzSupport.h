// What the fuzz targets share: the check that stops a target with a message, a reader
// that takes the fuzzer's bytes as a script, and copies of exactly the size asked for,
// so that AddressSanitizer sees a read or write one byte past what the code was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StrProbe.h"

#define FUZZ_CHECK(cond)                                                                 \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: model check failed: %s\n", __FILE__, __LINE__, \
                         #cond);                                                         \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// The fuzzer's bytes read front to back; reads past the end give zeros.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* inData, size_t inSize) : mData(inData), mSize(inSize), mPos(0) {}

    bool Empty() const { return mPos >= mSize; }
    size_t Left() const { return mSize - mPos; }

    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    uint16_t Unit() {
        uint16_t lo = Byte();
        return (uint16_t) (lo | Byte() << 8);
    }
    uint32_t Word() {
        uint32_t lo = Unit();
        return lo | (uint32_t) Unit() << 16;
    }
    bool Flag() { return Byte() & 1; }

    // Up to inMax bytes (fewer when the input runs out).
    std::string Take(size_t inMax) {
        size_t n = inMax < Left() ? inMax : Left();
        std::string s((const char*) mData + mPos, n);
        mPos += n;
        return s;
    }
    std::string Rest() { return Take(Left()); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
};

// inText in a heap block of exactly its size, or of its size plus a zero byte.
class ExactCopy {
public:
    explicit ExactCopy(const std::string& inText, bool inTerminate = false)
        : mLen(inText.size()), mBuf(new char[inText.size() + (inTerminate ? 1 : 0)]) {
        std::memcpy(mBuf.get(), inText.data(), inText.size());
        if (inTerminate)
            mBuf[mLen] = 0;
    }
    char* Get() const { return mBuf.get(); }
    long Length() const { return (long) mLen; }

private:
    size_t mLen;
    std::unique_ptr<char[]> mBuf;
};

// 16-bit units in a heap block of exactly their number, or one more for a zero unit.
class ExactUnits {
public:
    explicit ExactUnits(const std::vector<uint16_t>& inUnits, bool inTerminate = false)
        : mLen(inUnits.size()), mBuf(new uint16_t[inUnits.size() + (inTerminate ? 1 : 0)]) {
        if (!inUnits.empty())
            std::memcpy(mBuf.get(), inUnits.data(), inUnits.size() * 2);
        if (inTerminate)
            mBuf[mLen] = 0;
    }
    const wchar_t* Get() const { return (const wchar_t*) mBuf.get(); }

private:
    size_t mLen;
    std::unique_ptr<uint16_t[]> mBuf;
};

// A UtilStr over text it does not own: the exact, zero-terminated copy it holds, so
// that nothing past the terminator can be read unnoticed (an owned block has slack).
class UnownedStr {
public:
    explicit UnownedStr(const std::string& inText) : mCopy(inText, true) {
        mStr.WrapUnowned(mCopy.Get(), mCopy.Length());
    }
    StrProbe& Str() { return mStr; }

private:
    ExactCopy mCopy;
    StrProbe mStr;
};

static_assert(sizeof(wchar_t) == 2, "built with 16-bit wchar_t like the DLLs");
static_assert(sizeof(long) == 4, "built 32-bit like the DLLs");
