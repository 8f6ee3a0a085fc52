// Track announcements: the "Trck" record the engine receives for given UTF-8 texts.
#include "HostFixture.h"

#include <string.h>
#include <string>

#include "UtilStr.h"

using namespace hosttest;

namespace {

// The units of a text field up to its terminator, as a wide string.
std::wstring Text(const wchar_t* inField)
{
    // Construction from a bare pointer stops at the first zero unit, so anything left behind the
    // terminator goes unnoticed here; the AllZero checks look at that part.
    return std::wstring(inField);
}

bool AllZero(const void* inBytes, size_t inCount)
{
    const unsigned char* p = static_cast<const unsigned char*>(inBytes);
    for (size_t i = 0; i < inCount; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

class NewTrack : public HostTest {};

TEST_F(NewTrack, NoInstanceSendsNothing)
{
    BFVisualHost host;
    // The engine table is set but CreateInstance is not called, so the silence is due to the
    // missing instance and not to a missing table.
    host.SpecifyEngine(sAPI);
    host.OnNewTrack(UtilStr("T"), UtilStr("A"), UtilStr("B"), 0);
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(NewTrack, RecordContents)
{
    // Longer than a field holds: 512 bytes are 256 UTF-16 units, and one of them is the
    // terminator, which leaves 255.
    const std::string longTitle(300, 'x');
    struct Case {
        const char* what;
        std::string title, artist, album;
        long arg;
        std::wstring wantTitle, wantArtist, wantAlbum;
    } cases[] = {
        { "plain", "Harbour Lights", "The Lanterns", "Singles", 0, L"Harbour Lights", L"The Lanterns", L"Singles" },
        { "empty", "", "", "", 0, L"", L"", L"" },
        { "argument passed through", "t", "", "a", 77, L"t", L"", L"a" },
        { "300 characters cut to 255", longTitle, "x", "y", 0, std::wstring(255, L'x'), L"x", L"y" },
        { "combining accent", "Caf" "e\xCC\x81", "L\xC3\xB6ven", "n\xCC\x83", 0, L"Caf\u00E9", L"L\u00F6ven",
          L"\u00F1" },
        { "mark without a precomposed form stays", "q\xCC\x81", "", "", 0, L"q\u0301", L"", L"" },
        { "beyond the basic plane", "\xF0\x9F\x98\x80", "", "", 0, L"\xD83D\xDE00", L"", L"" },
    };
    BFVisualHost host;
    Start(host);
    for (const Case& c : cases) {
        // The number of calls so far is also the index of the next one, so mark finds the
        // announcement of this case behind the records of the earlier cases.
        int mark = sEngine.CallCount();
        host.OnNewTrack(UtilStr(c.title.c_str()), UtilStr(c.artist.c_str()), UtilStr(c.album.c_str()), c.arg);
        REC_Call call;
        ASSERT_TRUE(sEngine.GetCall(mark, &call)) << c.what;
        EXPECT_EQ(kREC_Command, call.entry);
        EXPECT_EQ(kTrck, call.message) << c.what;
        EXPECT_NE(0, call.arg1);
        EXPECT_EQ(c.arg, call.arg2) << c.what;
        // One announcement is exactly one engine call.
        EXPECT_EQ(mark + 1, sEngine.CallCount());

        const BFTrackInfo& t = call.track;
        // The record is checked by byte offset, which pins the layout the engine sees. The texts
        // start 512 bytes apart at 28, 540 and 1052, and the last field ends at 1564.
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(&t);
        EXPECT_EQ(3100, t.size);
        EXPECT_EQ(224, t.version);
        EXPECT_TRUE(AllZero(raw + 8, 20)) << c.what;
        EXPECT_EQ(c.wantTitle, Text(reinterpret_cast<const wchar_t*>(raw + 28))) << c.what;
        EXPECT_EQ(c.wantArtist, Text(reinterpret_cast<const wchar_t*>(raw + 540))) << c.what;
        EXPECT_EQ(c.wantAlbum, Text(reinterpret_cast<const wchar_t*>(raw + 1052))) << c.what;
        // Everything after each text is zero, to the end of its field and of the record.
        const size_t fields[] = { 28, 540, 1052 };
        const std::wstring* wants[] = { &c.wantTitle, &c.wantArtist, &c.wantAlbum };
        for (int f = 0; f < 3; ++f) {
            // A unit is two bytes. The cut title uses 510 of its 512 bytes, so the two bytes still
            // checked are its terminator; the character beyond the basic plane takes two units,
            // four bytes.
            size_t used = wants[f]->size() * 2;
            EXPECT_TRUE(AllZero(raw + fields[f] + used, 512 - used)) << c.what << " field " << f;
        }
        EXPECT_TRUE(AllZero(raw + 1564, 3100 - 1564)) << c.what;
    }
}

}  // namespace
