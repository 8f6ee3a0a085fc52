// The code-page and combining tables against the system's own conversion of every
// byte and its canonical composition. Apart from the other conversion tests because
// these need Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include "BFUnicode.h"

namespace {

// Every byte of both tables against the system's own code pages. The system's Mac
// table has the older ohm sign at 0xBD where the current mapping has capital omega.
TEST(BFEncodeAsUTF16, CodePagesAgreeWithTheSystem) {
    struct { BFTextEncoding encoding; UINT codePage; } pages[] = {
        {kBFEncodingANSI_1252, 1252}, {kBFEncodingMacRoman, 10000}};
    for (const auto& p : pages) {
        for (int b = 0x00; b <= 0xFF; b++) {
            char byte = (char)b;
            wchar_t ours = 0, system = 0;
            ASSERT_EQ(BFEncodeAsUTF16(&byte, 1, p.encoding, &ours, 1, false), 1);
            ASSERT_EQ(MultiByteToWideChar(p.codePage, 0, &byte, 1, &system, 1), 1);
            if (p.codePage == 10000 && b == 0xBD) {
                EXPECT_EQ(system, 0x2126);
                EXPECT_EQ(ours, 0x03A9);
                continue;
            }
            EXPECT_EQ(ours, system) << "code page " << p.codePage << " byte " << b;
        }
    }
}

// Every pair of the eleven tables against the system's own canonical composition: a
// letter the tables give must be what the base and the mark compose to.
TEST(BFCombineDiacritical, EveryPairAgreesWithTheSystem) {
    typedef int (WINAPI * NormalizeProc)(int, LPCWSTR, int, LPWSTR, int);
    NormalizeProc normalize =
        (NormalizeProc)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "NormalizeString");
    if (!normalize)
        GTEST_SKIP() << "no canonical composition in this system";
    const int kComposed = 1;  // NormalizationC
    // Pairs per table: grave 12, acute 18, circumflex 16, tilde 10, macron 12, breve 10,
    // dot above 9, diaeresis 12, ring above 4, caron 16, cedilla 8.
    const unsigned long kMarks[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x306,
                                    0x307, 0x308, 0x30A, 0x30C, 0x327};
    int pairs = 0;
    for (unsigned long mark : kMarks) {
        for (unsigned long base = 'A'; base <= 'z'; base++) {
            unsigned long ours = BFCombineDiacritical(base, mark);
            if (!ours)
                continue;
            pairs++;
            wchar_t in[2] = {(wchar_t)base, (wchar_t)mark};
            wchar_t out[8] = {0};
            int n = normalize(kComposed, in, 2, out, 8);
            EXPECT_EQ(n, 1) << std::hex << base << " + " << mark;
            EXPECT_EQ((unsigned long)out[0], ours) << std::hex << base << " + " << mark;
        }
    }
    EXPECT_EQ(pairs, 12 + 18 + 16 + 10 + 12 + 10 + 9 + 12 + 4 + 16 + 8);
}

}  // namespace
