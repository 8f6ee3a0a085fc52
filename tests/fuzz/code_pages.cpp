// Mac OS Roman and Windows-1252 to UTF-16 over any bytes. The model is the C library's
// own conversion (iconv's CP1252 and MACINTOSH), built once, with the places where the
// framework's tables decide otherwise on purpose: the five bytes Windows-1252 leaves
// undefined keep their own value; Mac OS Roman 0xF0 is U+F8FF, and 0xC6 the increment
// sign U+2206 of the current mapping (and of Windows' code page 10000), where the C
// library keeps the older Greek capital delta U+0394.
#include <iconv.h>

#include "BFUnicode.h"
#include "FuzzSupport.h"

namespace {

struct CodePage {
    BFTextEncoding encoding;
    const char* iconvName;
    uint16_t units[256];
};

CodePage sPages[2] = {{kBFEncodingANSI_1252, "CP1252", {}}, {kBFEncodingMacRoman, "MACINTOSH", {}}};

// The unit the C library gives for one byte, or 0xFFFF when it has none.
uint16_t LibraryUnit(iconv_t inConv, unsigned char inByte) {
    char in = (char) inByte;
    unsigned char out[4];
    char* inPtr = &in;
    char* outPtr = (char*) out;
    size_t inLeft = 1, outLeft = sizeof(out);
    iconv(inConv, nullptr, nullptr, nullptr, nullptr);
    if (iconv(inConv, &inPtr, &inLeft, &outPtr, &outLeft) == (size_t) -1 || outLeft != 2)
        return 0xFFFF;
    return (uint16_t) (out[0] | out[1] << 8);
}

void BuildTables() {
    for (CodePage& page : sPages) {
        iconv_t conv = iconv_open("UTF-16LE", page.iconvName);
        if (conv == (iconv_t) -1) {
            std::fprintf(stderr, "no %s conversion in the C library\n", page.iconvName);
            std::abort();
        }
        for (int b = 0; b < 256; b++)
            page.units[b] = LibraryUnit(conv, (unsigned char) b);
        iconv_close(conv);
    }
    uint16_t* ansi = sPages[0].units;
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        FUZZ_CHECK(ansi[b] == 0xFFFF);
        ansi[b] = (uint16_t) b;
    }
    uint16_t* mac = sPages[1].units;
    FUZZ_CHECK(mac[0xF0] == 0xE01E && mac[0xC6] == 0x0394);
    mac[0xF0] = 0xF8FF;
    mac[0xC6] = 0x2206;
    for (const CodePage& page : sPages)
        for (int b = 0; b < 256; b++)
            FUZZ_CHECK(page.units[b] != 0xFFFF);
}

// Every byte on its own, once.
void CheckEveryByte() {
    for (const CodePage& page : sPages) {
        for (int b = 0; b < 256; b++) {
            char byte = (char) b;
            wchar_t unit = 0;
            FUZZ_CHECK(BFEncodeAsUTF16(&byte, 1, page.encoding, &unit, 1, false) == 1);
            FUZZ_CHECK((uint16_t) unit == page.units[b]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BuildTables();
    CheckEveryByte();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    const CodePage& page = sPages[in.Byte() & 1];
    uint8_t sizeByte = in.Byte();
    bool combine = in.Flag();  // has no effect on the code pages
    std::string text = in.Rest();

    for (bool terminated : {false, true}) {
        std::string used = terminated ? text.substr(0, text.find('\0')) : text;
        ExactCopy src(text, terminated);
        long len = terminated ? -1 : src.Length();
        long n = (long) used.size();

        // Counting: one unit per byte.
        FUZZ_CHECK(BFEncodeAsUTF16(src.Get(), len, page.encoding, nullptr, 0, combine) == n);

        // Room for all, then for fewer: the conversion stops when the output is full.
        for (long size : {n, (long) (sizeByte % (n + 1))}) {
            if (size == 0)
                continue;
            std::unique_ptr<uint16_t[]> out(new uint16_t[size]);
            long got = BFEncodeAsUTF16(src.Get(), len, page.encoding, (wchar_t*) out.get(), size,
                                       combine);
            FUZZ_CHECK(got == (size < n ? size : n));
            for (long i = 0; i < got; i++)
                FUZZ_CHECK(out[i] == page.units[(unsigned char) used[i]]);
        }
    }
    return 0;
}
