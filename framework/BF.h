// Small lower-case utilities of the framework: the string hash, the integer parser,
// the in-place heap sort used by sorted lists, and memory block helpers.
#pragma once

// Comparator convention: called with (first, second, parameter); positive when first
// belongs before second, 0 when equal, negative when first belongs after second.
typedef int (*BFCompareProc)(const void* inFirst, const void* inSecond, void* inParam);

// Hash of inLen bytes (negative: up to the zero byte); inCaseSensitive 0 folds a-z.
unsigned long bf_hash(const void* inBuf, long inLen, long inCaseSensitive);

// Integer at the start of the text: decimal, and with a given length a hexadecimal
// part after an 'x' ("0x1F"). 32-bit wrapping arithmetic.
long bf_atoi(const char* inStr, long inLen = -1);

// In-place heap sort of inNum elements of inSize bytes each.
void bf_qsort(void* ioBase, long inNum, long inSize, BFCompareProc inProc, void* inParam);

// Exchanges the contents of two blocks of inBytes bytes.
void bf_swap(void* ioA, void* ioB, long inBytes);

// Clears inBytes bytes.
void bf_bzero(void* outPtr, long inBytes);
