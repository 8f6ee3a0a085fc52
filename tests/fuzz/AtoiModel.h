// The integer parser's rules written out a second way, for the fuzz targets that check
// bf_atoi and the numbers of the engine description against them.
#pragma once

#include <cstdint>
#include <string>

// inText is the whole counted text, or for a terminated text (inCounted false) the
// bytes up to but not including its first zero byte.
inline long ModelAtoi(const std::string& inText, bool inCounted) {
    const uint64_t kMask = 0xFFFFFFFFu;
    size_t i = 0;
    while (i < inText.size() && (unsigned char) inText[i] <= 32)
        i++;
    bool negative = false;
    if (i < inText.size() && (inText[i] == '-' || inText[i] == '+'))
        negative = inText[i++] == '-';
    uint64_t n = 0;
    for (; i < inText.size() && inText[i] >= '0' && inText[i] <= '9'; i++)
        n = (n * 10 + (uint64_t) (inText[i] - '0')) & kMask;
    // Only a counted text has a hexadecimal tail; every byte after the x is a digit,
    // and bytes that are none count as 0.
    if (inCounted && i < inText.size() && inText[i] == 'x') {
        const std::string kHex = "0123456789abcdef";
        for (i++; i < inText.size(); i++) {
            char c = inText[i];
            if (c >= 'A' && c <= 'F')
                c = (char) (c - 'A' + 'a');
            size_t digit = kHex.find(c);
            n = (n * 16 + (digit == std::string::npos ? 0 : digit)) & kMask;
        }
    }
    if (negative)
        n = (0x100000000ull - n) & kMask;
    return n >= 0x80000000u ? (long) ((int64_t) n - 0x100000000ll) : (long) n;
}
