// The framework's string, text encoding and sort against the standard library and the
// system on the same data.
#include "Benches.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BF.h"
#include "BFIntList.h"
#include "BFUnicode.h"
#include "UtilStr.h"

namespace {

// An odd number, so the median is a real middle value, the fourth of seven.
const int kRepeats = 7;

// Divides minimum by minimum and median by median. Ours at 150 ns against 100 ns gives "1.50×";
// below 1 ours is faster.
std::string Ratio(const BenchFigure& inOurs, const BenchFigure& inBase)
{
    return BenchNumber(inOurs.min / inBase.min) + "× / " + BenchNumber(inOurs.median / inBase.median) + "×";
}

const char* Verdict(bool inMet) { return inMet ? "met" : "missed"; }

// About 1 MB of UTF-8 text mixing Latin with accents, Greek, Cyrillic, CJK, emoji and
// decomposed letters (a base letter followed by a combining mark).
std::string MixedScriptText()
{
    const char* pieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "Café déjà vu, naïve façade, Zürich Straße. ",
        "Ελληνικά γράμματα και λέξεις. ",
        "Съешь же ещё этих мягких французских булок. ",
        "日本語のテキストと中文文本。",
        "Emoji \xF0\x9F\x8E\xB5\xF0\x9F\x8C\x8C and more. ",
        "Decomposed: e\xCC\x81 a\xCC\x88 o\xCC\x83 n\xCC\x83 u\xCC\x8A. ",
    };
    std::string out;
    size_t i = 0;
    // Adds whole pieces in turn, so the text ends on a complete character and passes 1,000,000
    // bytes by less than one piece.
    while (out.size() < 1000000)
        out += pieces[i++ % (sizeof(pieces) / sizeof(pieces[0]))];
    return out;
}

void StringRows(BenchTable& ioTable)
{
    const char kWord[] = "aurora ";
    const long kAppends = 2000;

    // One iteration builds a whole string of 14,000 bytes, so the figure is per string and not per
    // append. Starting from empty each time keeps the cost of growing in the measurement.
    BenchFigure ours = BenchMeasure(kRepeats, 200, [&](long n) {
        for (long r = 0; r < n; ++r) {
            UtilStr s;
            for (long i = 0; i < kAppends; ++i)
                s.Append(kWord, 7);
            BenchKeep(s.CStr());
        }
    });
    BenchFigure base = BenchMeasure(kRepeats, 200, [&](long n) {
        for (long r = 0; r < n; ++r) {
            std::string s;
            for (long i = 0; i < kAppends; ++i)
                s.append(kWord, 7);
            BenchKeep(s.data());
        }
    });
    // The verdict rests on the medians; the ratio of the minimums is only shown beside it.
    double ratio = ours.median / base.median;
    ioTable.Add({"`UtilStr` append (2,000 × 7 bytes into an empty string)", BenchTimes(ours.min, ours.median),
                 "`std::string`: " + BenchTimes(base.min, base.median), Ratio(ours, base), "≤ 1.5×",
                 Verdict(ratio <= 1.5)});

    // Copies of a 1 MB and a 100-byte string: a shared block costs the same for both.
    UtilStr big, small;
    big.Assign(std::string(1000000, 'x').c_str(), 1000000);
    small.Assign(std::string(100, 'x').c_str(), 100);
    std::string bigStd(1000000, 'x');
    // These copies get 100,000 iterations and the std::string copy below 200, because that one
    // moves a megabyte each time. The figures are per iteration, so they can still be compared.
    BenchFigure copyBig = BenchMeasure(kRepeats, 100000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            UtilStr c(big);
            BenchKeep(c.CStr());
        }
    });
    BenchFigure copySmall = BenchMeasure(kRepeats, 100000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            UtilStr c(small);
            BenchKeep(c.CStr());
        }
    });
    BenchFigure copyStd = BenchMeasure(kRepeats, 200, [&](long n) {
        for (long i = 0; i < n; ++i) {
            std::string c(bigStd);
            BenchKeep(c.data());
        }
    });
    // The big string holds 10,000 times the bytes of the small one, so a copy that moved them
    // would go far beyond 3. The limit leaves room for noise between two very short timings.
    double growth = copyBig.median / copySmall.median;
    ioTable.Add({"`UtilStr` copy of 1 MB (and of 100 bytes)",
                 BenchTimes(copyBig.min, copyBig.median) + " (100 B: " + BenchTime(copySmall.median) + ")",
                 "`std::string` 1 MB: " + BenchTimes(copyStd.min, copyStd.median), Ratio(copyBig, copyStd),
                 "O(1): 1 MB costs what 100 B costs", growth < 3.0 ? "met" : "missed"});

    // Replace 10 bytes in the middle of a 10 kB string by 20 bytes, then back.
    UtilStr text;
    text.Assign(std::string(10000, 'a').c_str(), 10000);
    std::string textStd(10000, 'a');
    BenchFigure rep = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            // The second call undoes the first, so the string is back to 10,000 letters 'a' and
            // the next iteration starts from the same state. A change to one position or length
            // needs the matching change in the other call, and in the std::string loop.
            text.Replace(5000, 10, "bbbbbbbbbbbbbbbbbbbb", 20);
            text.Replace(5000, 20, "aaaaaaaaaa", 10);
        }
        BenchKeep(text.CStr());
    });
    BenchFigure repStd = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            textStd.replace(5000, 10, "bbbbbbbbbbbbbbbbbbbb", 20);
            textStd.replace(5000, 20, "aaaaaaaaaa", 10);
        }
        BenchKeep(textStd.data());
    });
    ioTable.Add({"`UtilStr` `Replace` (10 ↔ 20 bytes in 10 kB, a pair)", BenchTimes(rep.min, rep.median),
                 "`std::string`: " + BenchTimes(repStd.min, repStd.median), Ratio(rep, repStd), "—", "reported"});
}

void EncodingRows(BenchTable& ioTable)
{
    std::string text = MixedScriptText();
    // UTF-16 needs no more units than UTF-8 has bytes, so the text's size is enough for the
    // converted text, with 16 to spare.
    std::vector<wchar_t> out(text.size() + 16);
    long len = (long)text.size();

    // The returned number is cast to a pointer merely to pass it to BenchKeep, which does not read
    // through it.
    BenchFigure plain = BenchMeasure(kRepeats, 5, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)BFEncodeAsUTF16(text.data(), len, kBFEncodingUTF8, out.data(),
                                                       (long)out.size(), false));
    });
    // The same call with combining on. It is shown in the row but has no part in the verdict, as
    // the system call it is set against runs without such an option.
    BenchFigure combining = BenchMeasure(kRepeats, 5, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)BFEncodeAsUTF16(text.data(), len, kBFEncodingUTF8, out.data(),
                                                       (long)out.size(), true));
    });
    BenchFigure system = BenchMeasure(kRepeats, 5, [&](long n) {
        for (long i = 0; i < n; ++i)
            BenchKeep((void*)(intptr_t)MultiByteToWideChar(CP_UTF8, 0, text.data(), len, out.data(),
                                                           (int)out.size()));
    });
    double ratio = plain.median / system.median;
    ioTable.Add({"`BFEncodeAsUTF16`, 1 MB mixed scripts, combining off",
                 BenchTimes(plain.min, plain.median) + " (combining on: " +
                     BenchTimes(combining.min, combining.median) + ")",
                 "`MultiByteToWideChar(CP_UTF8)`: " + BenchTimes(system.min, system.median),
                 Ratio(plain, system), "≤ 2×", Verdict(ratio <= 2.0)});
}

void SortRows(BenchTable& ioTable)
{
    const long kCount = 1000000;
    // The fixed seed gives the same numbers on every run, so results from different runs can be
    // compared.
    std::mt19937 random(12345);
    std::vector<long> source(kCount);
    for (long& v : source)
        v = (long)(random() & 0x3FFFFFFF);   // differences stay inside 32 bits
    std::vector<long> work;

    // The input must be copied afresh, or later runs would sort data already in order. The copy is
    // inside the timing on both sides and pulls the ratio slightly towards 1. The warm-up call has
    // already given work its memory, so the timed copies reuse it.
    BenchFigure ours = BenchMeasure(3, 1, [&](long n) {
        for (long i = 0; i < n; ++i) {
            work = source;
            bf_qsort(work.data(), kCount, sizeof(long), BFIntList::SInt32Comparitor, nullptr);
        }
    });
    BenchFigure base = BenchMeasure(3, 1, [&](long n) {
        for (long i = 0; i < n; ++i) {
            work = source;
            std::sort(work.begin(), work.end());
        }
    });
    double ratio = ours.median / base.median;
    // The note on the cause is added only when the limit is passed.
    ioTable.Add({"`bf_qsort`, 1,000,000 ints", BenchTimes(ours.min, ours.median),
                 "`std::sort`: " + BenchTimes(base.min, base.median), Ratio(ours, base), "≤ 1.5×",
                 Verdict(ratio <= 1.5) + std::string(ratio > 1.5 ? " (heap sort through a comparator call)" : "")});

    // A display's mode list: width << 16 | height, as the plug-in sorts it.
    const long kModes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 720}, {1280, 768},
                              {1280, 800}, {1280, 960}, {1280, 1024}, {1360, 768}, {1366, 768}, {1400, 1050},
                              {1440, 900}, {1600, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
                              {2048, 1152}, {2560, 1440}, {2560, 1600}, {3840, 2160}, {720, 480}, {720, 576}};
    // The row's label says 24 in plain text, so it has to change along with the list.
    const long kNumModes = sizeof(kModes) / sizeof(kModes[0]);
    std::vector<long> modes;
    // Width is in the high half, so it decides the order and height settles ties: 640×480 becomes
    // 640 × 65536 + 480 = 41,943,520. The list is filled back to front, so the sort starts from
    // mostly descending values and has work to do.
    for (long i = kNumModes - 1; i >= 0; --i)
        modes.push_back(kModes[i][0] << 16 | kModes[i][1]);
    std::vector<long> m(kNumModes);
    BenchFigure modesOurs = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            // Brings back the unsorted order before each sort; the std::sort loop pays for the
            // same copy.
            std::memcpy(m.data(), modes.data(), kNumModes * sizeof(long));
            bf_qsort(m.data(), kNumModes, sizeof(long), BFIntList::SInt32Comparitor, nullptr);
            BenchKeep(m.data());
        }
    });
    BenchFigure modesStd = BenchMeasure(kRepeats, 20000, [&](long n) {
        for (long i = 0; i < n; ++i) {
            std::memcpy(m.data(), modes.data(), kNumModes * sizeof(long));
            std::sort(m.begin(), m.end());
            BenchKeep(m.data());
        }
    });
    double modesRatio = modesOurs.median / modesStd.median;
    ioTable.Add({"`bf_qsort`, a display's 24 modes in the plug-in's order", BenchTimes(modesOurs.min, modesOurs.median),
                 "`std::sort`: " + BenchTimes(modesStd.min, modesStd.median), Ratio(modesOurs, modesStd), "≤ 1.5×",
                 Verdict(modesRatio <= 1.5)});
}

}  // namespace

void BenchFramework(BenchTable& ioTable)
{
    StringRows(ioTable);
    EncodingRows(ioTable);
    SortRows(ioTable);
}
