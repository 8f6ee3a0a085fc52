// Float to integer conversions for the drawing code, which makes several per column and
// row of the picture. On x87 a C cast, floorf or ceilf switches the FPU's rounding mode
// and back around each conversion, and every switch stalls the pipeline (it cost more
// than all the rest of a curtain span's arithmetic). lrint rounds in whatever mode the
// FPU is in; one compare then puts the result right for any mode.
#pragma once

#include <math.h>

inline long PLFloor(double inX)
{
    long r = lrint(inX);
    return (double)r > inX ? r - 1 : r;
}

inline long PLCeil(double inX)
{
    long r = lrint(inX);
    return (double)r < inX ? r + 1 : r;
}

// Towards zero, as a C cast.
inline long PLTrunc(double inX)
{
    return inX < 0 ? PLCeil(inX) : PLFloor(inX);
}
