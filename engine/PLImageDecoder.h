// Decodes image-file bytes (JPEG, PNG, BMP, GIF: whatever the platform's imaging
// component reads) into premultiplied 32-bit pixels, scaled down to fit a square of
// inMaxSide. Initialises COM on the calling thread for the call and balances it.
// Called when cover art arrives, never per frame.
#pragma once

#include <stdint.h>

struct PLPixels {
    uint32_t* pixels;   // malloc'd, width * height, premultiplied 0xAARRGGBB; null = none
    long      width;
    long      height;
};

class PLImageDecoder {
public:
    // True with outImage filled (the caller frees outImage->pixels) when the bytes are
    // an image; false with outImage empty otherwise.
    static bool Decode(const void* inData, long inSize, long inMaxSide, PLPixels* outImage);
};
