// Conversions between the framework's UTF-8 text and the UTF-16 met at the Windows and
// player boundaries (paths, track titles, media attributes), plus the two 8-bit code
// pages a player may hand over. Neither converter writes a terminator.
#pragma once

enum BFTextEncoding {
    kBFEncodingUTF_Unknown = 1,    // some Unicode form, not yet settled
    kBFEncodingUTF16_Unknown = 2,  // UTF-16, byte order not yet settled
    kBFEncodingUTF8 = 10,
    kBFEncodingMacRoman = 11,
    kBFEncodingANSI_1252 = 12,
    kBFEncodingUTF16 = 20,  // native order
    kBFEncodingUTF16_BE = 21,
    kBFEncodingUTF16_LE = 22,
    kBFEncodingUTF32 = 30,  // native order
    kBFEncodingUTF32_BE = 31,
    kBFEncodingUTF32_LE = 32
};

// UTF-16 (inLen units, negative: up to a zero unit) to UTF-8. Returns the bytes written,
// at most inOutSize; with inOutSize 0 (outBuf may then be null) the bytes needed.
// Unpaired high surrogates are dropped. With inBOM, EF BB BF comes first.
long BFEncodeAsUTF8(const wchar_t* inStr, long inLen, char* outBuf, long inOutSize,
                    bool inBOM);

// UTF-8, Mac OS Roman or Windows-1252 (inLen bytes, negative: up to a zero byte) to
// UTF-16. Returns the units written, at most inOutSize; with inOutSize 0 the units a
// large enough buffer would receive. Other encodings give 0. Invalid UTF-8 bytes and
// byte-order marks are dropped; with inCombine, a combining mark after a letter it has
// a precomposed form with becomes that one letter.
long BFEncodeAsUTF16(const char* inStr, long inLen, BFTextEncoding inEncoding,
                     wchar_t* outBuf, long inOutSize, bool inCombine);

// The precomposed letter for a base letter followed by a combining mark, 0 if none.
unsigned long BFCombineDiacritical(unsigned long inBase, unsigned long inMark);
