// Small lower-case utilities of the framework: the string hash, the integer parser,
// the in-place heap sort used by sorted lists, and memory block helpers.
#pragma once

#include <stddef.h>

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

// The largest block the framework's strings and lists ask the heap for: 1.5 GB. A 32-bit
// process's 2 GB of address space does not hold a larger free block once a player has
// loaded; a 64-bit one would give it. Both builds refuse the same requests, so a string or
// list behaves the same in a 32-bit and a 64-bit player.
const size_t kBFLargestBlock = 0x60000000;

// malloc for the framework's strings and lists: null for a block above kBFLargestBlock.
void* bf_malloc(size_t inBytes);
