// The cover art of the newer message set: the player hands the picture file's bytes over
// with "Vart" and takes its buffer back when the message ends, so iPlugin keeps a copy and
// lends that to the engine ("GArt" until "RArt"). A picture replaced while it is lent stays
// alive until it comes back. Player thread only.
#pragma once

#include "BFVisualAPI.h"

class iPluginCoverArt {
public:
    iPluginCoverArt() = default;
    ~iPluginCoverArt();
    iPluginCoverArt(const iPluginCoverArt&) = delete;
    iPluginCoverArt& operator=(const iPluginCoverArt&) = delete;

    // "Vart": copies the player's bytes; null or empty bytes mean the track has none.
    // kBFErrBadParam when the bytes cannot be read, kBFErrNoMemory when there is no room
    // for a copy; either way there is no cover art then.
    long Replace(const void* inBytes, unsigned long inSize);
    // "GArt": the current copy as file bytes ("IBuf"), kBFErrFileNotFound without one.
    // One picture is lent at a time: asked again before it came back, the engine gets the
    // same loan again.
    long Lend(BFImageRef* outImage);
    // "RArt": only the loan that is out, and only once (the record is then zeroed);
    // anything else is kBFErrBadParam and left untouched.
    long GiveBack(BFImageRef* ioImage);
    // The instance is gone: whatever it held counts as given back.
    void EndLoan();

    bool HasPicture() const { return mCurrent != nullptr; }

private:
    void FreeUnlessCurrent(unsigned char* inCopy);

    unsigned char* mCurrent = nullptr;     // the copy of the last "Vart", or null
    unsigned long  mCurrentSize = 0;
    unsigned char* mLent = nullptr;        // the copy the engine holds (may be mCurrent), or null
    unsigned long  mLentSize = 0;
};
