/*
 * Owns up to two malloc buffers, the newest picture and the one lent out, which may be the same.
 * Replace changes only the first, so a loan outlives it, and a buffer is freed once neither
 * pointer needs it.
 */
#include "iPluginCoverArt.h"

#include <cstdlib>
#include <cstring>

#include "BFError.h"
#include "BFMemoryProbe.h"

iPluginCoverArt::~iPluginCoverArt()
{
    // Must run while mCurrent is still set: a buffer both lent and current is skipped here and
    // freed once below.
    EndLoan();
    std::free(mCurrent);
}

long iPluginCoverArt::Replace(const void* inBytes, unsigned long inSize)
{
    unsigned char* old = mCurrent;
    mCurrent = nullptr;
    mCurrentSize = 0;
    // A lent buffer now belongs to mLent alone, and EndLoan frees it.
    if (old != mLent)
        std::free(old);

    if (!inBytes || inSize == 0)
        return 0;
    if (!BFMemoryProbe::CanRead(inBytes, inSize))
        return kBFErrBadParam;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(inSize));
    if (!copy)
        return kBFErrNoMemory;
    std::memcpy(copy, inBytes, inSize);
    mCurrent = copy;
    mCurrentSize = inSize;
    return 0;
}

long iPluginCoverArt::Lend(BFImageRef* outImage)
{
    if (!outImage)
        return kBFErrBadParam;
    if (!mLent) {
        if (!mCurrent)
            return kBFErrFileNotFound;
        mLent = mCurrent;
        mLentSize = mCurrentSize;
    }
    outImage->kind = kBFImage_FileBytes;
    // The buffer's address also identifies the loan: GiveBack compares it with mLent.
    outImage->hostRef = mLent;
    outImage->data = mLent;
    outImage->size = (long)mLentSize;
    return 0;
}

long iPluginCoverArt::GiveBack(BFImageRef* ioImage)
{
    if (!ioImage || !ioImage->hostRef || ioImage->hostRef != mLent)
        return kBFErrBadParam;
    EndLoan();
    std::memset(ioImage, 0, sizeof(*ioImage));
    return 0;
}

void iPluginCoverArt::EndLoan()
{
    unsigned char* lent = mLent;
    mLent = nullptr;
    mLentSize = 0;
    FreeUnlessCurrent(lent);
}

void iPluginCoverArt::FreeUnlessCurrent(unsigned char* inCopy)
{
    if (inCopy && inCopy != mCurrent)
        std::free(inCopy);
}
