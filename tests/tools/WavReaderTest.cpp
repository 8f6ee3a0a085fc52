// The WAV reader on real files written by the test: what it takes and what it refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "TempFolder.h"
#include "WavFiles.h"
#include "WavReader.h"
#include "NativeText.h"

namespace {

struct Loaded {
    bool ok;
    WavSound sound;
    std::string error;
};

// Goes through a real file, so the tests that use it cover opening and reading as well as parsing.
// The error is kept beside the result so that a failed assertion can print it.
Loaded LoadBytes(const std::string& inBytes)
{
    TempFolder dir;
    std::string path = dir.WriteFile("sound.wav", inBytes);
    Loaded out;
    out.ok = WavReader::Load(Widen(path), &out.sound, &out.error);
    return out;
}

TEST(WavReader, SixteenBitStereoKeepsEachChannel)
{
    WavSpec spec;
    spec.channels = 2;
    spec.rate = 48000;
    // Samples alternate left and right, so six values make three frames. The two ends of the
    // 16-bit range are among them to show that neither is clipped or changes sign.
    Loaded got = LoadBytes(MakeWav(spec, Samples16({1000, -1000, 32767, -32768, 0, 5})));
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(48000, got.sound.sampleRate);
    EXPECT_EQ(2, got.sound.channels);
    EXPECT_EQ(16, got.sound.bitsPerSample);
    EXPECT_EQ((std::vector<short>{1000, 32767, 0}), got.sound.left);
    EXPECT_EQ((std::vector<short>{-1000, -32768, 5}), got.sound.right);
}

TEST(WavReader, EightBitMonoIsCentredOn128AndFillsBothChannels)
{
    WavSpec spec;
    spec.bits = 8;
    spec.rate = 8000;
    // Unsigned bytes: 128 is silence; each step is 256 in 16-bit terms.
    Loaded got = LoadBytes(MakeWav(spec, std::string("\x80\xFF\x00\x81", 4)));
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(1, got.sound.channels);
    EXPECT_EQ(8, got.sound.bitsPerSample);
    // Byte 255 is 127 steps above 128 and gives 32512; byte 0 is 128 steps below and gives -32768,
    // the lowest 16-bit value.
    std::vector<short> want = {0, 127 * 256, -128 * 256, 256};
    EXPECT_EQ(want, got.sound.left);
    EXPECT_EQ(want, got.sound.right);
}

TEST(WavReader, EightBitStereoAndTheExtensibleHeader)
{
    WavSpec eight;
    eight.bits = 8;
    eight.channels = 2;
    eight.rate = 22050;
    Loaded got = LoadBytes(MakeWav(eight, std::string("\x90\x70", 2)));
    ASSERT_TRUE(got.ok) << got.error;
    // 0x90 is 144, 16 above the centre, and 0x70 is 112, 16 below it, so swapped channels would
    // show as swapped signs.
    EXPECT_EQ((std::vector<short>{16 * 256}), got.sound.left);
    EXPECT_EQ((std::vector<short>{-16 * 256}), got.sound.right);

    // The format tag 0xFFFE does not say PCM by itself; that stands in the sub-format, which
    // MakeWav adds only when the format chunk has at least 40 bytes.
    WavSpec extensible;
    extensible.format = 0xFFFE;
    extensible.fmtSize = 40;
    extensible.channels = 2;
    got = LoadBytes(MakeWav(extensible, Samples16({7, -7})));
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ((std::vector<short>{7}), got.sound.left);
    EXPECT_EQ((std::vector<short>{-7}), got.sound.right);
}

TEST(WavReader, OtherChunksAreSkippedAndAPartialLastFrameDropped)
{
    WavSpec spec;
    spec.channels = 2;
    // An odd-sized chunk is padded to an even length before the next one.
    spec.before = std::string("LIST\x03\x00\x00\x00" "abc\x00", 12);
    // The extra chunk says 3 bytes but takes 4 with its padding; a reader that moved on by 3 would
    // look for the next chunk one byte early. The three samples are 6 bytes at 4 bytes a frame, so
    // the third has no partner and is dropped.
    Loaded got = LoadBytes(MakeWav(spec, Samples16({1, 2, 3})));
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ((std::vector<short>{1}), got.sound.left);
    EXPECT_EQ((std::vector<short>{2}), got.sound.right);
}

TEST(WavReader, RefusesWhatItCannotPlayWithAReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;   // a part of the message
    };
    // The variants below start as copies of this playable mono spec and change only what their
    // case is about, so the refusal can be traced to that change. The sample bytes are chosen to
    // fill whole frames where the frame size differs, such as 3 bytes for 24-bit mono.
    WavSpec pcm;
    std::string two = Samples16({1, 2});
    WavSpec floating = pcm; floating.format = 3; floating.bits = 32;
    WavSpec adpcm = pcm; adpcm.format = 2;
    WavSpec three = pcm; three.channels = 3;
    WavSpec bits24 = pcm; bits24.bits = 24;
    WavSpec slow = pcm; slow.rate = 4000;
    WavSpec fast = pcm; fast.rate = 384000;
    WavSpec badAlign = pcm; badAlign.blockAlign = 3;
    WavSpec shortFmt = pcm; shortFmt.fmtSize = 14;
    WavSpec dataFirst = pcm; dataFirst.dataFirst = true;
    WavSpec truncated = pcm; truncated.dataSizeExtra = 100;
    // The size field becomes 0x7FFFFFF4, which still fits a signed 32-bit number, but adding the
    // 44 bytes in front of the samples goes past its limit. A bounds check done with such a sum
    // would wrap and let the file through.
    WavSpec hugeData = pcm; hugeData.dataSizeExtra = 0x7FFFFFF0;
    // The layout behind the cuts below: 12 bytes of RIFF header, 8 of format chunk header and 16
    // of fields end at 36, then 8 of data chunk header and 4 of samples end at 48. Cutting at 30
    // therefore leaves 10 of the 16 format bytes.
    std::string whole = MakeWav(pcm, two);
    // A format chunk whose size field runs past the end of the file.
    std::string fmtPastEnd = whole.substr(0, 12) + "fmt " + std::string("\xFF\xFF\x00\x00", 4) + whole.substr(20, 8);
    const Case cases[] = {
        {"empty file", "", "not a WAV file"},
        {"text", "this is not a sound file at all", "not a WAV file"},
        {"RIFF but not WAVE", std::string("RIFF\x04\x00\x00\x00" "AVI ", 12), "not a WAV file"},
        {"header only", whole.substr(0, 12), "no format chunk"},
        {"no data chunk", whole.substr(0, 36), "no data chunk"},
        {"format chunk cut", whole.substr(0, 30), "format chunk runs past"},
        {"format size past the end", fmtPastEnd, "format chunk runs past"},
        {"floating point", MakeWav(floating, Samples16({0, 0})), "only PCM"},
        {"compressed", MakeWav(adpcm, two), "only PCM"},
        {"three channels", MakeWav(three, Samples16({1, 2, 3})), "mono and stereo"},
        {"24-bit", MakeWav(bits24, "\x01\x02\x03"), "8-bit and 16-bit"},
        {"4000 Hz", MakeWav(slow, two), "sample rate 4000 Hz"},
        {"384000 Hz", MakeWav(fast, two), "sample rate 384000 Hz"},
        {"block size", MakeWav(badAlign, two), "block size"},
        {"short format chunk", MakeWav(shortFmt, two), "too short"},
        {"data before format", MakeWav(dataFirst, two), "before the format"},
        {"truncated data", MakeWav(truncated, two), "truncated"},
        {"data size near 2 GB", MakeWav(hugeData, two), "truncated"},
        {"no samples", MakeWav(pcm, ""), "no samples"},
        {"one byte of a 16-bit sample", MakeWav(pcm, "\x01"), "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded got = LoadBytes(c.bytes);
        EXPECT_FALSE(got.ok);
        // Only a part of the message is compared, so its wording can change around that part. The
        // check matters because a file refused for some other reason would pass the one above.
        EXPECT_NE(std::string::npos, got.error.find(c.reason)) << got.error;
    }
}

TEST(WavReader, AMissingFileIsNamedAsSuch)
{
    TempFolder dir;
    WavSound sound;
    std::string error;
    EXPECT_FALSE(WavReader::Load(Widen(dir.PathOf("nothing.wav")), &sound, &error));
    EXPECT_EQ("no such file", error);
}

// The bytes placed right before a page that may not be read, so that a read past the end
// of what the reader was given stops the test at once.
class FenceBuffer {
public:
    explicit FenceBuffer(const std::string& inBytes)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        mPage = info.dwPageSize;
        // Rounds the bytes up to whole pages and adds one for the fence: 74 bytes with 4096-byte
        // pages need 1 + 1 = 2 pages.
        mPages = (inBytes.size() + mPage - 1) / mPage + 1;
        mBase = static_cast<unsigned char*>(VirtualAlloc(nullptr, mPages * mPage, MEM_RESERVE | MEM_COMMIT,
                                                         PAGE_READWRITE));
        // VirtualProtect fails without a place to store the old protection, even though it is not
        // used here.
        DWORD old = 0;
        VirtualProtect(mBase + (mPages - 1) * mPage, mPage, PAGE_NOACCESS, &old);
        // Protection works on whole pages, so the bytes are pushed up against the fence and the
        // slack lies in front of them. With no bytes at all this points at the fence itself, and
        // reading even one byte faults.
        mData = mBase + (mPages - 1) * mPage - inBytes.size();
        std::memcpy(mData, inBytes.data(), inBytes.size());
    }
    // MEM_RELEASE takes the address VirtualAlloc returned and a size of 0, so mBase is kept apart
    // from mData.
    ~FenceBuffer() { VirtualFree(mBase, 0, MEM_RELEASE); }
    const unsigned char* Data() const { return mData; }

private:
    size_t mPage = 0, mPages = 0;
    unsigned char* mBase = nullptr;
    unsigned char* mData = nullptr;
};

TEST(WavReader, EveryCutOfAGoodFileIsRefusedWithAReasonAndNothingPastItIsRead)
{
    WavSpec spec;
    spec.channels = 2;
    spec.before = std::string("LIST\x05\x00\x00\x00" "abcde\x00", 14);
    std::string whole = MakeWav(spec, Samples16({1, 2, 3, 4, 5, 6, 7, 8}));
    {
        // The whole file has to parse first; otherwise the refusals below could come from a fault
        // in the file and not from the cut.
        FenceBuffer all(whole);
        WavSound sound;
        std::string error;
        ASSERT_TRUE(WavReader::Parse(all.Data(), whole.size(), &sound, &error)) << error;
        EXPECT_EQ((std::vector<short>{1, 3, 5, 7}), sound.left);
    }
    // The file has 74 bytes, so the cuts run from 0 to 73. Even the last is refused: the data
    // chunk still says 16 bytes and 15 are left, unlike a partial last frame whose size field
    // matches its bytes.
    for (size_t n = 0; n < whole.size(); n++) {
        SCOPED_TRACE(n);
        // A new buffer for each length puts the fence directly behind byte n. The sound and the
        // error are new as well, so a reason left from an earlier cut cannot satisfy the check.
        FenceBuffer cut(whole.substr(0, n));
        WavSound sound;
        std::string error;
        EXPECT_FALSE(WavReader::Parse(cut.Data(), n, &sound, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
