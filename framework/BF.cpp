/*
 * Low-level helpers on raw memory: hashing, number parsing, sorting, swapping, clearing and
 * allocation. They keep no state between calls. The sort exchanges elements through SwapElements,
 * which leaves sizes other than 2, 4 and 8 to bf_swap. Hashes and numbers are built in 32-bit
 * unsigned arithmetic, so overflow wraps around.
 */
#include "BF.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

inline uint32_t HashByte(const unsigned char* inP, long inIndex, long inCaseSensitive) {
    uint32_t c = inP[inIndex];
    if (!inCaseSensitive && c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    return c;
}

inline int HexDigit(char inByte) {
    if (inByte >= '0' && inByte <= '9')
        return inByte - '0';
    if (inByte >= 'a' && inByte <= 'f')
        return inByte - 'a' + 10;
    if (inByte >= 'A' && inByte <= 'F')
        return inByte - 'A' + 10;
    return 0;
}

// Goes through memcpy because the addresses need not be aligned for T.
template <typename T>
inline void SwapWord(char* ioA, char* ioB) {
    T a, b;
    std::memcpy(&a, ioA, sizeof(T));
    std::memcpy(&b, ioB, sizeof(T));
    std::memcpy(ioA, &b, sizeof(T));
    std::memcpy(ioB, &a, sizeof(T));
}

inline void SwapElements(char* ioA, char* ioB, long inSize) {
    switch (inSize) {
        case 2: SwapWord<uint16_t>(ioA, ioB); break;
        case 4: SwapWord<uint32_t>(ioA, ioB); break;
        case 8: SwapWord<uint64_t>(ioA, ioB); break;
        default: bf_swap(ioA, ioB, inSize); break;
    }
}

}  // namespace

// A negative length means terminated text; null or empty input gives the seed, 311. Without case
// sensitivity a to z hash as capitals, so "a" and "A" both give 311 * 23 + 65 = 7218.
unsigned long bf_hash(const void* inBuf, long inLen, long inCaseSensitive) {
    const unsigned char* p = (const unsigned char*) inBuf;
    if (inLen < 0)
        inLen = p ? (long) std::strlen((const char*) p) : 0;
    uint32_t h = 311;
    if (!p || inLen < 1)
        return h;

    long i = 0;
    for (; inLen - i >= 4; i += 4) {
        uint32_t b0 = HashByte(p, i, inCaseSensitive), b1 = HashByte(p, i + 1, inCaseSensitive);
        uint32_t b2 = HashByte(p, i + 2, inCaseSensitive), b3 = HashByte(p, i + 3, inCaseSensitive);
        h = (((h * 37 + b3) * 29 + b2) * 41 + b1) * 23 + b0;
    }
    switch (inLen - i) {
        case 3:
            h = ((h * 39 + HashByte(p, i + 2, inCaseSensitive)) * 31 +
                 HashByte(p, i + 1, inCaseSensitive)) * 23 + HashByte(p, i, inCaseSensitive);
            break;
        case 2:
            h = (h * 31 + HashByte(p, i + 1, inCaseSensitive)) * 23 + HashByte(p, i, inCaseSensitive);
            break;
        case 1:
            h = h * 23 + HashByte(p, i, inCaseSensitive);
            break;
        default:
            break;
    }
    return h;
}

// Digits before an 'x' carry on into the hexadecimal part: counted "0x1F" gives 31 and "1x2" gives
// 1 * 16 + 2 = 18. A negative length means terminated text, and null gives 0.
long bf_atoi(const char* inStr, long inLen) {
    if (!inStr)
        return 0;
    const bool counted = inLen >= 0;
    long i = 0;
    auto more = [&]() { return counted ? i < inLen : inStr[i] != 0; };

    while (more() && (unsigned char) inStr[i] <= 32)
        i++;
    uint32_t sign = 1;
    if (more()) {
        if (inStr[i] == '-') {
            // Modulo 2^32 this value acts as -1, so the multiplication at the end turns 5 into -5.
            sign = (uint32_t) -1;
            i++;
        } else if (inStr[i] == '+') {
            i++;
        }
    }
    uint32_t n = 0;
    while (more() && inStr[i] >= '0' && inStr[i] <= '9') {
        n = n * 10 + (uint32_t) (inStr[i] - '0');
        i++;
    }
    // Only a counted text has a hexadecimal tail; in a terminated one an 'x' ends the
    // number (stepping over it could step over the terminator too).
    if (counted && i < inLen && inStr[i] == 'x') {
        for (i++; i < inLen; i++)
            n = n * 16 + (uint32_t) HexDigit(inStr[i]);
    }
    return (long) (int32_t) (n * sign);
}

// Heap sort in place, not stable. The heap keeps the smallest element by inProc at its root and
// moves it to the end, so the result runs from largest to smallest: 3, 5 becomes 5, 3.
void bf_qsort(void* ioBase, long inNum, long inSize, BFCompareProc inProc, void* inParam) {
    if (inNum < 2 || !inProc || inSize < 1)
        return;
    char* base = (char*) ioBase;
    // Elements are numbered from 1.
    auto elem = [&](long k) { return base + (k - 1) * inSize; };

    long l = inNum / 2 + 1;
    long r = inNum;
    for (;;) {
        long i;
        // Until l reaches 1 this builds the heap, from the last parent back to the first. After
        // that each round moves the root to position r and shrinks the heap by one.
        if (l > 1) {
            i = --l;
        } else {
            SwapElements(elem(1), elem(r), inSize);
            if (--r == 1)
                break;
            i = 1;
        }
        while (i <= r / 2) {
            long j = 2 * i;
            // Ties pick the right child and still exchange with an equal parent.
            if (j < r && inProc(elem(j), elem(j + 1), inParam) >= 0)
                j++;
            if (inProc(elem(i), elem(j), inParam) < 0)
                break;
            SwapElements(elem(i), elem(j), inSize);
            i = j;
        }
    }
}

void bf_swap(void* ioA, void* ioB, long inBytes) {
    char* a = (char*) ioA;
    char* b = (char*) ioB;
    if (inBytes <= 0 || a == b)
        return;
    // Word steps are taken only when both addresses are multiples of 4; otherwise the byte loop
    // does all the work. Eleven aligned bytes go as 8 and then 3 single ones.
    if (((uintptr_t) a & 3) == 0 && ((uintptr_t) b & 3) == 0) {
        for (; inBytes >= 8; inBytes -= 8, a += 8, b += 8)
            SwapWord<uint64_t>(a, b);
        for (; inBytes >= 4; inBytes -= 4, a += 4, b += 4)
            SwapWord<uint32_t>(a, b);
    }
    for (; inBytes > 0; inBytes--, a++, b++) {
        char c = *a;
        *a = *b;
        *b = c;
    }
}

void bf_bzero(void* outPtr, long inBytes) {
    char* p = (char*) outPtr;
    if (!p)
        return;
    // Clears single bytes up to a multiple of 4: ten bytes starting one short of it go as 1, 4, 4
    // and 1.
    for (; inBytes > 0 && ((uintptr_t) p & 3) != 0; inBytes--)
        *p++ = 0;
    const uint32_t zero = 0;
    for (; inBytes >= 4; inBytes -= 4, p += 4)
        std::memcpy(p, &zero, 4);
    for (; inBytes > 0; inBytes--)
        *p++ = 0;
}

void* bf_malloc(size_t inBytes)
{
    // An oversized request gets null, as when memory runs out, so callers need only one check.
    if (inBytes > kBFLargestBlock)
        return nullptr;
    return std::malloc(inBytes);
}
