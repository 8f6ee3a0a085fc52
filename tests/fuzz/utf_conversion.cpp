// UTF-8 <-> UTF-16 over any bytes and units, against the conversion rules written out
// again: what a full-size buffer receives, what counting returns, what a smaller buffer
// keeps; nothing read past the given length or written past the given size; combining
// on and off; round trips of valid text both ways; UtilStr::AppendUTF16.
#include "BFUnicode.h"
#include "FuzzSupport.h"
#include "TextOf.h"

namespace {

typedef std::vector<uint16_t> Units;

// ------------------------------------------------------------------ the model

bool IsCont(const std::string& inText, size_t inPos) {
    return inPos < inText.size() && ((unsigned char) inText[inPos] & 0xC0) == 0x80;
}

// UTF-8 to UTF-16 by the decoder's window rules. inText is the whole text the
// converter may look at (for a terminated text: up to its zero byte).
Units ModelToUTF16(const std::string& inText, bool inCombine) {
    Units out;
    size_t i = 0;
    while (i < inText.size()) {
        uint32_t c0 = (unsigned char) inText[i];
        uint32_t cp;
        size_t used;
        if (c0 < 0x80) {
            cp = c0;
            used = 1;
        } else if (c0 >= 0xC0 && c0 <= 0xDF && IsCont(inText, i + 1)) {
            cp = (c0 & 0x1F) << 6 | ((unsigned char) inText[i + 1] & 0x3F);
            used = 2;
        } else if (c0 >= 0xE0 && c0 <= 0xEF && IsCont(inText, i + 1) && IsCont(inText, i + 2)) {
            cp = (c0 & 0x0F) << 12 | ((unsigned char) inText[i + 1] & 0x3F) << 6 |
                 ((unsigned char) inText[i + 2] & 0x3F);
            used = 3;
        } else if (c0 >= 0xF0 && IsCont(inText, i + 1) && IsCont(inText, i + 2) &&
                   IsCont(inText, i + 3)) {
            cp = (c0 & 0x07) << 18 | ((unsigned char) inText[i + 1] & 0x3F) << 12 |
                 ((unsigned char) inText[i + 2] & 0x3F) << 6 | ((unsigned char) inText[i + 3] & 0x3F);
            used = 4;
        } else {
            i++;  // dropped
            continue;
        }
        i += used;
        if (cp == 0xFEFF)
            continue;
        if (inCombine && cp >= 0x300 && cp <= 0x36F && !out.empty()) {
            // The mark table itself is checked case by case in the unit tests.
            unsigned long letter = BFCombineDiacritical(out.back(), cp);
            if (letter) {
                out.back() = (uint16_t) letter;
                continue;
            }
        }
        if (cp >= 0x10000) {
            out.push_back((uint16_t) (((cp - 0x10000) >> 10) + 0xD800));
            out.push_back((uint16_t) ((cp & 0x3FF) + 0xDC00));
        } else {
            out.push_back((uint16_t) cp);
        }
    }
    return out;
}

void PutUTF8(std::string& ioOut, uint32_t inCp) {
    if (inCp < 0x80) {
        ioOut += (char) inCp;
    } else if (inCp < 0x800) {
        ioOut += (char) (0xC0 | inCp >> 6);
        ioOut += (char) (0x80 | (inCp & 0x3F));
    } else if (inCp < 0x10000) {
        ioOut += (char) (0xE0 | inCp >> 12);
        ioOut += (char) (0x80 | (inCp >> 6 & 0x3F));
        ioOut += (char) (0x80 | (inCp & 0x3F));
    } else {
        ioOut += (char) (0xF0 | inCp >> 18);
        ioOut += (char) (0x80 | (inCp >> 12 & 0x3F));
        ioOut += (char) (0x80 | (inCp >> 6 & 0x3F));
        ioOut += (char) (0x80 | (inCp & 0x3F));
    }
}

// UTF-16 to UTF-8. inUnits is everything the converter may look at (terminated: up to
// the zero unit, which then reads as "not a low surrogate").
std::string ModelToUTF8(const Units& inUnits, bool inBOM) {
    std::string out = inBOM ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < inUnits.size(); i++) {
        uint32_t cp = inUnits[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 == inUnits.size())
                break;  // nothing can follow a last high surrogate
            uint32_t next = inUnits[i + 1];
            if (next < 0xDC00 || next > 0xDFFF)
                continue;  // dropped; the next unit goes on as usual
            cp = ((cp - 0xD800) << 10) + 0x10000 + (next - 0xDC00);
            i++;
        }
        PutUTF8(out, cp);
    }
    return out;
}

// Valid UTF-8 as the round trip wants it: shortest forms, no surrogates, nothing past
// U+10FFFF, and no byte-order mark (the decoder drops it).
bool IsPlainUTF8(const std::string& inText) {
    size_t i = 0;
    while (i < inText.size()) {
        uint32_t c0 = (unsigned char) inText[i];
        size_t n = c0 < 0x80 ? 1 : c0 >= 0xC2 && c0 <= 0xDF ? 2 : c0 >= 0xE0 && c0 <= 0xEF ? 3
                 : c0 >= 0xF0 && c0 <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > inText.size())
            return false;
        uint32_t cp = n == 1 ? c0 : c0 & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            if (!IsCont(inText, i + k))
                return false;
            cp = cp << 6 | ((unsigned char) inText[i + k] & 0x3F);
        }
        const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF)
            return false;
        i += n;
    }
    return true;
}

// ------------------------------------------------------------------ the checks

Units Terminated(const Units& inUnits) {
    Units out;
    for (uint16_t u : inUnits) {
        if (u == 0)
            break;
        out.push_back(u);
    }
    return out;
}

// BFEncodeAsUTF16 of inText (counted, or terminated at its zero byte) against the
// model, with the sizes 0 (counting), full, and inSmall.
void CheckToUTF16(const std::string& inText, bool inTerminated, bool inCombine, long inSmall) {
    std::string seen = inTerminated ? inText.substr(0, inText.find('\0')) : inText;
    Units want = ModelToUTF16(seen, inCombine);
    long n = (long) want.size();
    ExactCopy src(inText, inTerminated);
    long len = inTerminated ? -1 : src.Length();

    FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), len, kBFEncodingUTF8, nullptr, 0, inCombine) == n);
    uint16_t untouched = 0x5A5A;
    FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), len, kBFEncodingUTF8, (wchar_t*) &untouched, 0,
                               inCombine) == n);
    FUZZ_CHECK(untouched == 0x5A5A);
    FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), len, kBFEncodingUTF8, (wchar_t*) &untouched, -1,
                               inCombine) == 0);
    FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), len, kBFEncodingUTF8, nullptr, 1, inCombine) == 0);
    FUZZ_CHECK(untouched == 0x5A5A);

    for (long size : {n, inSmall}) {
        if (size <= 0)
            continue;
        std::unique_ptr<uint16_t[]> out(new uint16_t[size]);
        long got = BFEncodeAsUTF16(src.Get(), len, kBFEncodingUTF8, (wchar_t*) out.get(), size,
                                   inCombine);
        FUZZ_CHECK(got == (size < n ? size : n));
        FUZZ_CHECK(got == 0 || std::memcmp(out.get(), want.data(), got * 2) == 0);
    }
}

// BFEncodeAsUTF8 of inUnits (counted, or terminated at a zero unit) against the model.
void CheckToUTF8(const Units& inUnits, bool inTerminated, bool inBOM, long inSmall) {
    std::string want = ModelToUTF8(inTerminated ? Terminated(inUnits) : inUnits, inBOM);
    long n = (long) want.size();
    ExactUnits src(inUnits, inTerminated);
    long len = inTerminated ? -1 : (long) inUnits.size();

    FUZZ_CHECK(BFEncodeAsUTF8(src.Get(), len, nullptr, 0, inBOM) == n);
    FUZZ_CHECK(BFEncodeAsUTF8(src.Get(), len, nullptr, 1, inBOM) == 0);
    for (long size : {n, inSmall}) {
        if (size <= 0)
            continue;
        std::unique_ptr<char[]> out(new char[size]);
        long got = BFEncodeAsUTF8(src.Get(), len, out.get(), size, inBOM);
        FUZZ_CHECK(got == (size < n ? size : n));
        FUZZ_CHECK(got == 0 || std::memcmp(out.get(), want.data(), got) == 0);
    }
}

Units ToUnits(const std::string& inBytes) {
    Units units;
    for (size_t i = 0; i + 1 < inBytes.size(); i += 2)
        units.push_back((uint16_t) ((unsigned char) inBytes[i] | (unsigned char) inBytes[i + 1] << 8));
    return units;
}

// Plain UTF-8 through both converters comes back byte for byte.
void CheckRoundTrip(const std::string& inText) {
    ExactCopy src(inText);
    long n16 = BFEncodeAsUTF16(src.Get(), src.Length(), kBFEncodingUTF8, nullptr, 0, false);
    Units units(n16 > 0 ? n16 : 1);
    FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), src.Length(), kBFEncodingUTF8, (wchar_t*) units.data(),
                               n16, false) == n16);
    units.resize(n16);
    ExactUnits mid(units);
    long n8 = BFEncodeAsUTF8(mid.Get(), n16, nullptr, 0, false);
    FUZZ_CHECK(n8 == (long) inText.size());
    std::string back(n8, '\0');
    FUZZ_CHECK(BFEncodeAsUTF8(mid.Get(), n16, &back[0], n8, false) == n8);
    FUZZ_CHECK(back == inText);
}

// Code points made of the bytes, each 1 to 4 bytes long in UTF-8.
std::string PlainTextFrom(const std::string& inBytes) {
    std::string text;
    for (size_t i = 0; i + 2 < inBytes.size(); i += 3) {
        uint32_t v = (uint32_t) (unsigned char) inBytes[i] << 16 |
                     (uint32_t) (unsigned char) inBytes[i + 1] << 8 | (unsigned char) inBytes[i + 2];
        const uint32_t kTops[4] = {0x80, 0x800, 0x10000, 0x110000};
        uint32_t cp = v % kTops[v >> 22];
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF)
            cp = 0xE000;
        PutUTF8(text, cp);
    }
    return text;
}

void CheckAppendUTF16(const std::string& inStart, const Units& inUnits, bool inTerminated) {
    ExactUnits src(inUnits, inTerminated);
    long len = inTerminated ? -1 : (long) inUnits.size();
    std::string want = inStart + ModelToUTF8(inTerminated ? Terminated(inUnits) : inUnits, false);

    UtilStr s(inStart.c_str());
    UtilStr shared(s);
    s.AppendUTF16(src.Get(), len);
    FUZZ_CHECK(TextOf(s) == want);
    FUZZ_CHECK(s.CStr()[s.Length()] == 0);
    FUZZ_CHECK(std::string(shared.CStr()) == inStart);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    uint8_t flags = in.Byte();
    long small = in.Byte();
    std::string start = in.Take(in.Byte() % 8);
    std::string rest = in.Rest();
    bool terminated = flags & 1;
    bool bom = flags & 2;

    // The bytes as UTF-8, combining off and on.
    CheckToUTF16(rest, terminated, false, small);
    CheckToUTF16(rest, terminated, true, small);

    // The bytes as UTF-16 units.
    Units units = ToUnits(rest);
    CheckToUTF8(units, terminated, bom, small);
    CheckAppendUTF16(start.substr(0, start.find('\0')), units, terminated);

    // Round trips: the bytes themselves when they are plain UTF-8, and plain text
    // made of them.
    if (IsPlainUTF8(rest))
        CheckRoundTrip(rest);
    CheckRoundTrip(PlainTextFrom(rest));
    return 0;
}
