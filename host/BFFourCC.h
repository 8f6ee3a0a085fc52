// Four-character codes, first character in the most significant byte ("Refr" is
// 0x52656672). The engine contract and the iTunes interface both build theirs here.
#pragma once

constexpr long bf_fourcc(const char (&inCode)[5])
{
    return (long)(((unsigned long)(unsigned char)inCode[0] << 24) |
                  ((unsigned long)(unsigned char)inCode[1] << 16) |
                  ((unsigned long)(unsigned char)inCode[2] << 8) |
                  (unsigned long)(unsigned char)inCode[3]);
}

static_assert(bf_fourcc("Refr") == 0x52656672, "first character in the high byte");
