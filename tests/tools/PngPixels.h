// PNG files for the snapshot tests, read and written with the platform's imaging
// component: a picture's pixels as 32-bit BGRA rows, and a one-colour picture to use as
// a cover. COM must be initialised.
#pragma once

#include <string>
#include <vector>

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgra;   // top-down rows, 4 bytes a pixel

    const unsigned char* At(int inX, int inY) const { return &bgra[((size_t)inY * width + inX) * 4]; }
};

bool ReadPNG(const std::wstring& inPath, Pixels* outPixels);
bool WriteOneColourPNG(const std::wstring& inPath, int inWidth, int inHeight, unsigned char inR, unsigned char inG,
                       unsigned char inB);
