/*
 * Converts text between UTF-16 units and byte encodings: UTF-16 to UTF-8, and UTF-8, Mac Roman or
 * Windows-1252 to UTF-16. The encoders share one convention: a negative length reads up to the
 * zero unit, an output size of 0 writes nothing and returns the room needed, and a larger size
 * caps both what is stored and what is returned. No terminator is written. UTF-8 input goes
 * through a UTF16Sink, where a combining mark may merge with the unit before it by way of the
 * combo tables. UtilStr::AppendUTF16 relies on the size-0 call to measure before it encodes.
 */
#include "BFUnicode.h"

#include "UtilStr.h"

namespace {

// Bytes 0x80..0xFF; the five bytes Windows-1252 leaves undefined keep their own value.
const unsigned short sANSI_1252_CodePage[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Bytes 0x80..0xFF, with the euro sign at 0xDB and the private-use logo at 0xF0.
const unsigned short sMacRoman_CodePage[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// (base, precomposed) pairs, each table ended by a zero pair.
const unsigned short sGraveCombo[] = {
    'A', 0x00C0, 'a', 0x00E0, 'E', 0x00C8, 'e', 0x00E8, 'I', 0x00CC, 'i', 0x00EC,
    'O', 0x00D2, 'o', 0x00F2, 'U', 0x00D9, 'u', 0x00F9, 'N', 0x01F8, 'n', 0x01F9, 0, 0};
const unsigned short sAcuteCombo[] = {
    'A', 0x00C1, 'a', 0x00E1, 'E', 0x00C9, 'e', 0x00E9, 'I', 0x00CD, 'i', 0x00ED,
    'O', 0x00D3, 'o', 0x00F3, 'U', 0x00DA, 'u', 0x00FA, 'Y', 0x00DD, 'y', 0x00FD,
    'C', 0x0106, 'c', 0x0107, 'S', 0x015A, 's', 0x015B, 'N', 0x0143, 'n', 0x0144, 0, 0};
const unsigned short sCircumflexCombo[] = {
    'A', 0x00C2, 'a', 0x00E2, 'E', 0x00CA, 'e', 0x00EA, 'I', 0x00CE, 'i', 0x00EE,
    'O', 0x00D4, 'o', 0x00F4, 'U', 0x00DB, 'u', 0x00FB, 'Y', 0x0176, 'y', 0x0177,
    'C', 0x0108, 'c', 0x0109, 'S', 0x015C, 's', 0x015D, 0, 0};
const unsigned short sTildeCombo[] = {
    'A', 0x00C3, 'a', 0x00E3, 'I', 0x0128, 'i', 0x0129, 'O', 0x00D5, 'o', 0x00F5,
    'U', 0x0168, 'u', 0x0169, 'N', 0x00D1, 'n', 0x00F1, 0, 0};
const unsigned short sMacronCombo[] = {
    'A', 0x0100, 'a', 0x0101, 'E', 0x0112, 'e', 0x0113, 'I', 0x012A, 'i', 0x012B,
    'O', 0x014C, 'o', 0x014D, 'U', 0x016A, 'u', 0x016B, 'Y', 0x0232, 'y', 0x0233, 0, 0};
const unsigned short sBreveCombo[] = {
    'A', 0x0102, 'a', 0x0103, 'E', 0x0114, 'e', 0x0115, 'I', 0x012C, 'i', 0x012D,
    'O', 0x014E, 'o', 0x014F, 'U', 0x016C, 'u', 0x016D, 0, 0};
const unsigned short sDotAboveCombo[] = {
    'A', 0x0226, 'a', 0x0227, 'E', 0x0116, 'e', 0x0117, 'I', 0x0130,
    'O', 0x022E, 'o', 0x022F, 'C', 0x010A, 'c', 0x010B, 0, 0};
const unsigned short sDiaeresisCombo[] = {
    'A', 0x00C4, 'a', 0x00E4, 'E', 0x00CB, 'e', 0x00EB, 'I', 0x00CF, 'i', 0x00EF,
    'O', 0x00D6, 'o', 0x00F6, 'U', 0x00DC, 'u', 0x00FC, 'Y', 0x0178, 'y', 0x00FF, 0, 0};
const unsigned short sRingAboveCombo[] = {
    'A', 0x00C5, 'a', 0x00E5, 'U', 0x016E, 'u', 0x016F, 0, 0};
const unsigned short sCaronCombo[] = {
    'A', 0x01CD, 'a', 0x01CE, 'E', 0x011A, 'e', 0x011B, 'I', 0x01CF, 'i', 0x01D0,
    'O', 0x01D1, 'o', 0x01D2, 'U', 0x01D3, 'u', 0x01D4, 'C', 0x010C, 'c', 0x010D,
    'S', 0x0160, 's', 0x0161, 'N', 0x0147, 'n', 0x0148, 0, 0};
const unsigned short sCedillaCombo[] = {
    'E', 0x0228, 'e', 0x0229, 'C', 0x00C7, 'c', 0x00E7, 'S', 0x015E, 's', 0x015F,
    'N', 0x0145, 'n', 0x0146, 0, 0};

// Picks the pair table for a combining mark; null means the mark has no table and is to be kept as
// a separate unit.
const unsigned short* ComboTableFor(unsigned long inMark) {
    switch (inMark) {
        case 0x0300: return sGraveCombo;
        case 0x0301: return sAcuteCombo;
        case 0x0302: return sCircumflexCombo;
        case 0x0303: return sTildeCombo;
        case 0x0304: return sMacronCombo;
        case 0x0306: return sBreveCombo;
        case 0x0307: return sDotAboveCombo;
        case 0x0308: return sDiaeresisCombo;
        case 0x030A: return sRingAboveCombo;
        case 0x030C: return sCaronCombo;
        case 0x0327: return sCedillaCombo;
        default: return nullptr;
    }
}

// The sign test matters: byteAt reports a missing byte as -1, which must not pass as a
// continuation.
bool IsContinuation(int inByte) { return inByte >= 0 && (inByte & 0xC0) == 0x80; }

// Counts every unit and stores those that fit; remembers the last unit counted so a
// combining mark merges with it whether or not it was stored (counting must agree
// with what a large enough buffer receives).
struct UTF16Sink {
    // Touched only while mCount is below mSize, so it may be null when mSize is 0.
    wchar_t* mBuf;
    long mSize;
    long mCount;
    // Needed because the last unit may have been counted without being stored, and so cannot be
    // read back from mBuf.
    unsigned short mPrev;

    void Put(unsigned short inUnit) {
        if (mCount < mSize)
            mBuf[mCount] = (wchar_t)inUnit;
        mCount++;
        mPrev = inUnit;
    }
    // Steps back one place and puts the new unit there, leaving the count as it was. Needs mCount
    // above 0.
    void ReplacePrev(unsigned short inUnit) {
        mCount--;
        Put(inUnit);
    }
};

long EncodeCodePage(const unsigned char* inStr, long inLen, const unsigned short* inTable,
                    wchar_t* outBuf, long inOutSize) {
    long count = 0;
    for (long i = 0; inLen < 0 ? inStr[i] != 0 : i < inLen; i++) {
        // With size 0 the loop runs to the end of the text just to count, and outBuf is not
        // touched. Otherwise it stops once the buffer is full. Each byte gives one unit, so the
        // count is also the index to write at.
        if (inOutSize > 0) {
            if (count >= inOutSize)
                break;
            unsigned char c = inStr[i];
            outBuf[count] = (wchar_t)(c < 0x80 ? c : inTable[c - 0x80]);
        }
        count++;
    }
    return count;
}

}  // namespace

unsigned long BFCombineDiacritical(unsigned long inBase, unsigned long inMark) {
    const unsigned short* table = ComboTableFor(inMark);
    if (!table)
        return 0;
    // A linear search up to the zero pair. 'e' with mark 0x0301 gives 0x00E9; a base that is not
    // listed gives 0, which callers take as "no single letter".
    for (; table[0] != 0; table += 2) {
        if (table[0] == inBase)
            return table[1];
    }
    return 0;
}

long BFEncodeAsUTF8(const wchar_t* inStr, long inLen, char* outBuf, long inOutSize,
                    bool inBOM) {
    // A null buffer is accepted only together with size 0, the measuring call.
    if (inOutSize < 0 || (!outBuf && inOutSize > 0))
        return 0;

    long count = 0;
    auto put = [&](unsigned long inByte) {
        // Counting goes on past the end of the buffer, so the same code serves both measuring and
        // writing.
        if (count < inOutSize)
            outBuf[count] = (char)inByte;
        count++;
    };

    if (inBOM) {
        put(0xEF);
        put(0xBB);
        put(0xBF);
    }

    // Reads the text as 16-bit units, which relies on wchar_t being that wide, as it is on
    // Windows. Being unsigned also keeps units from 0x8000 up positive in the range tests below.
    const unsigned short* src = (const unsigned short*)inStr;
    bool terminated = inLen < 0;
    // A null source counts as empty text, whatever length was given.
    auto atEnd = [&](long inPos) { return !src || (terminated ? src[inPos] == 0 : inPos >= inLen); };

    for (long i = 0; !atEnd(i); i++) {
        unsigned long cp = src[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!terminated && i + 1 >= inLen)
                break;  // a high surrogate ends a counted text
            unsigned long next = src[i + 1];  // in zero-terminated text possibly the terminator
            // If next is the terminator, the loop's own step lands on it and ends there, so
            // nothing beyond it is read.
            if (next < 0xDC00 || next > 0xDFFF)
                continue;  // dropped; the next unit is processed normally
            // Each half carries ten bits: 0xD83D, 0xDE00 gives (0x3D << 10) + 0x10000 + 0x200 =
            // 0x1F600. The extra i++ then steps over the low half.
            cp = ((cp - 0xD800) << 10) + 0x10000 + (next - 0xDC00);
            i++;
        }

        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }

    // A measuring call gets the full count; a writing call gets no more than the buffer holds.
    return (inOutSize > 0 && count > inOutSize) ? inOutSize : count;
}

long BFEncodeAsUTF16(const char* inStr, long inLen, BFTextEncoding inEncoding,
                     wchar_t* outBuf, long inOutSize, bool inCombine) {
    if (inOutSize < 0 || (!outBuf && inOutSize > 0))
        return 0;
    const unsigned char* src = (const unsigned char*)inStr;
    if (!src)
        return 0;

    // The code pages map one byte to one unit, so they skip the sink and inCombine has no effect
    // on them.
    if (inEncoding == kBFEncodingMacRoman)
        return EncodeCodePage(src, inLen, sMacRoman_CodePage, outBuf, inOutSize);
    if (inEncoding == kBFEncodingANSI_1252)
        return EncodeCodePage(src, inLen, sANSI_1252_CodePage, outBuf, inOutSize);
    if (inEncoding != kBFEncodingUTF8)
        return 0;

    bool terminated = inLen < 0;
    // The byte at inPos, or -1 when it lies beyond the text.
    auto byteAt = [&](long inPos, bool inMissing) -> int {
        if (inMissing)
            return -1;
        // For counted text a zero byte is ordinary content and is converted like the others; it
        // ends the text only when inLen is negative.
        if (terminated ? src[inPos] == 0 : inPos >= inLen)
            return -1;
        return src[inPos];
    };

    UTF16Sink sink = {outBuf, inOutSize, 0, 0};
    long i = 0;
    for (;;) {
        int c0 = byteAt(i, false);
        if (c0 < 0)
            break;
        // A missing byte stops the window there, so nothing past a terminator is read.
        int c1 = byteAt(i + 1, c0 < 0x80);
        // Each further byte is looked at only if the lead byte calls for it and the byte before it
        // was present.
        int c2 = byteAt(i + 2, c0 < 0xE0 || c1 < 0);
        int c3 = byteAt(i + 3, c0 < 0xF0 || c1 < 0 || c2 < 0);

        unsigned long cp;
        if (c0 < 0x80) {
            cp = c0;
            i += 1;
        } else if (c0 >= 0xC0 && c0 <= 0xDF && IsContinuation(c1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (unsigned long)(c0 & 0x1F) << 6 | (c1 & 0x3F);
            i += 2;
        } else if (c0 >= 0xE0 && c0 <= 0xEF && IsContinuation(c1) && IsContinuation(c2)) {
            cp = (unsigned long)(c0 & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F);
            i += 3;
        } else if (c0 >= 0xF0 && IsContinuation(c1) && IsContinuation(c2) &&
                   IsContinuation(c3)) {
            // F0 9F 98 80 gives 0x1F000 | 0x600 | 0 = 0x1F600, which is stored below as two units.
            cp = (unsigned long)(c0 & 0x07) << 18 | (c1 & 0x3F) << 12 | (c2 & 0x3F) << 6 |
                 (c3 & 0x3F);
            i += 4;
        } else {
            // Moves one byte only, so that a character starting right after the bad byte is kept:
            // C3 41 drops C3 and still yields 'A'.
            i += 1;  // a stray continuation byte, or a lead without its continuations
            continue;
        }

        // A byte order mark is dropped wherever it occurs, not just at the start.
        if (cp == 0xFEFF)
            continue;
        // 'e' followed by CC 81 (0x0301) ends up as the single unit 0x00E9. A mark at the very
        // start has nothing to merge with and is stored as it is.
        if (inCombine && cp >= 0x0300 && cp <= 0x036F && sink.mCount > 0) {
            unsigned long letter = BFCombineDiacritical(sink.mPrev, cp);
            // The tables list plain ASCII letters as bases, so a second mark after a merged letter
            // finds no match and is stored as its own unit.
            if (letter) {
                sink.ReplacePrev((unsigned short)letter);
                continue;
            }
        }
        if (cp >= 0x10000) {
            // The reverse of the pairing in BFEncodeAsUTF8: 0x1F600 gives 0xD83D and 0xDE00. The
            // low half can mask cp directly, because 0x10000 has no bits in the lowest ten.
            sink.Put((unsigned short)(((cp - 0x10000) >> 10) + 0xD800));
            sink.Put((unsigned short)((cp & 0x3FF) + 0xDC00));
        } else {
            sink.Put((unsigned short)cp);
        }
    }

    return (inOutSize > 0 && sink.mCount > inOutSize) ? inOutSize : sink.mCount;
}

// Appends UTF-16 text to this string as UTF-8, encoding twice: once to learn the byte count, once
// to write into the room made for it.
void UtilStr::AppendUTF16(const wchar_t* inStr, long inLen) {
    long n = BFEncodeAsUTF8(inStr, inLen, nullptr, 0, false);
    // Kept from before the string grows: it is both where the new bytes start and the base for
    // checking that the room was obtained.
    long oldLen = mLen;
    Append_Private(nullptr, n, false);
    if (IsShared())
        Append_Private(mPtr, mLen, true);  // only when n is 0: take an own copy
    if (mLen != oldLen + n)
        return;  // the heap could not supply the room
    // Takes the same text and options as the measuring call, so it produces exactly the n bytes
    // reserved. mPtr is read here, after the calls that may change it.
    BFEncodeAsUTF8(inStr, inLen, mPtr + oldLen, n, false);
}
