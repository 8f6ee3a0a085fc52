// Media changes: the track record sent with "Trck" and the cover art found for an item
// of the fake player (its embedded picture, else the album-art files beside it), with
// every interface and string the player handed out given back.
#include "WMPHostFixture.h"

#include <string.h>

#include "BFError.h"
#include "BFFile.h"
#include "BSTRLedger.h"
#include "FakeMedia.h"
#include "TempFolder.h"
#include "TextOf.h"
#include "URLDownload.h"
#include "NativeText.h"

using namespace wmptest;

namespace {

// Every file the host opens, by its path as asked (without the long-path prefix); paths
// under sFrom are served from sTo, a folder of ours.
std::vector<std::wstring> sOpened;
// An empty sFrom turns the redirection off. Both texts need their closing backslash, since the
// matching prefix is cut off and sTo is put in its place with nothing added between them.
std::wstring sFrom;
std::wstring sTo;

// Logs the path and then really opens the file through CreateFileW, whose handle or failure goes
// back unchanged, so the host meets the true results for present and absent files.
void* RecordingOpen(const wchar_t* inPath, unsigned long inAccess, unsigned long inShare, unsigned long inCreation)
{
    std::wstring path = inPath;
    // The prefix is four characters long (two backslashes, a question mark, a backslash); without
    // removing it, neither sFrom nor the names the tests expect would match.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path = path.substr(4);
    // Logged before the redirection below, so a test compares the path the host built and not the
    // one in the temporary folder.
    sOpened.push_back(path);
    if (!sFrom.empty() && path.size() >= sFrom.size() && _wcsnicmp(path.c_str(), sFrom.c_str(), sFrom.size()) == 0)
        path = sTo + path.substr(sFrom.size());
    return CreateFileW(path.c_str(), inAccess, inShare, nullptr, inCreation, 0, nullptr);
}
const BFFileCalls kRecordingCalls = { RecordingOpen };

// Every location the host downloads; nothing is fetched.
std::vector<std::string> sDownloads;
// Logs the location before failing, so a test can tell a download that was asked for and refused
// from one that was never asked for.
HRESULT RefusingService(IUnknown*, const char* inURL, DWORD, IBindStatusCallback*)
{
    sDownloads.push_back(inURL);
    return E_FAIL;
}
const URLDownloadCalls kRefusingService = { RefusingService };

// The order is the order in which the host tries the names, and AlbumArtCandidatesInOrder uses the
// index as the rank. {A} stands for the collection identifier that the tests give their media
// items.
const char* const kArtNames[] = {
    "AlbumArt_{A}_Large.jpg", "AlbumArt_{A}.jpg", "Folder.jpg", "Folder.png", "Folder.bmp", "AlbumArt_{A}_Small.jpg",
};

// Puts the recording file hook in place around each test and owns a media item whose reference
// count is checked at the end. The download hook is set by the tests that need it.
class WMPHostMedia : public WMPHostTest {
protected:
    void SetUp() override
    {
        WMPHostTest::SetUp();
        // The logs and the redirection are globals that outlive a test, so entries of an earlier
        // one would spoil the counts and the exact lists compared below.
        sOpened.clear();
        sDownloads.clear();
        sFrom.clear();
        sTo.clear();
        BFFile::SetSystemCalls(&kRecordingCalls);
    }
    void TearDown() override
    {
        BFFile::SetSystemCalls(nullptr);
        SetURLDownloadCalls(nullptr);
        // The one reference left is the fake's own. NewMedia has to give back what it takes before
        // it returns, so a host still holding the item shows up here.
        EXPECT_EQ(1, mMedia.refs) << "media item references kept";
        WMPHostTest::TearDown();
    }

    // The track record of the last "Trck".
    BFTrackInfo LastTrack()
    {
        // Later matches overwrite earlier ones. If no "Trck" was sent the record stays all zero,
        // so its texts compare as empty.
        BFTrackInfo track = {};
        for (const REC_Call& c : sEngine.Calls(kREC_Command))
            if (c.message == kTrck)
                track = c.track;
        return track;
    }

    // Asks through the static callback, the way the engine does, with the host as the first
    // argument and the record's address passed as an integer. The result is 0 or an error code.
    long GetArt(WMPVisualHost& inHost, BFImageRef* outImage)
    {
        return WMPVisualHost::WMPCallbackFcn(&inHost, kGArt, (intptr_t)outImage, 0);
    }

    // As a fixture member it still exists while TearDown runs. Its picture pointer is not owned: a
    // test that points it at a local FakePicture clears it before that picture goes out of scope.
    FakeMedia mMedia;
};

TEST_F(WMPHostMedia, EmbeddedPictureWinsOverTheFolder)
{
    TempFolder folder;
    folder.WriteFile("pic.jpg", std::string("EMBEDDED"));
    // This is the first name the host would try in the folder, and its content and length differ
    // from the picture's, so a search of the folder could not pass for the embedded art.
    folder.WriteFile("AlbumArt_{A}_Large.jpg", std::string(100000, 'L'));
    folder.WriteFile("Folder.jpg", std::string("FOLDER"));

    std::string fileURL = "file:///";
    // Turns C:\T\pic.jpg into C:/T/pic.jpg after the scheme. No download hook is set in this test,
    // so the file URL is really fetched and yields the same eight bytes as the plain path.
    for (char ch : folder.PathOf("pic.jpg"))
        fileURL += ch == '\\' ? '/' : ch;
    struct Case {
        std::string url;
        size_t wantOpened;   // a URL is downloaded, not opened as a file
    } cases[] = {
        { folder.PathOf("pic.jpg"), 1 },
        { fileURL, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        FakePicture picture(Widen(c.url).c_str());
        mMedia.picture = &picture;
        mMedia.attributes[L"WM/WMCollectionID"] = L"{A}";
        mMedia.hasSource = true;
        mMedia.source = Widen(folder.PathOf("01.wma"));
        // The item is shared by both cases, so its record of questions has to start empty for the
        // exact count of one below.
        mMedia.asked.clear();
        mMedia.askedByType.clear();
        WMPVisualHost& host = StartedHost();
        sOpened.clear();   // the engine's description
        host.NewMedia(&mMedia);
        EXPECT_EQ("EMBEDDED", TextOf(Fields(host).mCoverArt));
        ASSERT_EQ(1u, mMedia.askedByType.size());
        EXPECT_EQ(L"WM/Picture||0", mMedia.askedByType[0]);
        EXPECT_EQ(1, picture.urlCalls);
        for (const std::wstring& name : mMedia.asked)
            EXPECT_NE(L"WM/WMCollectionID", name);   // the folder is not searched
        // The item's location matters just for finding the folder, so with a usable picture it is
        // not even requested.
        EXPECT_EQ(0, mMedia.sourceCalls);
        EXPECT_EQ(c.wantOpened, sOpened.size());
        sOpened.clear();
        EXPECT_EQ(1, picture.refs);

        BFImageRef image = {};
        // A marker that is never dereferenced: the host fills in kind, data and size but must
        // leave the caller's hostRef as it was.
        image.hostRef = (void*)0x1234;
        EXPECT_EQ(0, GetArt(host, &image));
        EXPECT_EQ(kIBuf, image.kind);
        // The engine gets the address of the host's own buffer, not a copy, so the pointer is tied
        // to mCoverArt. The size is the 8 characters of EMBEDDED, without a terminator.
        EXPECT_EQ((const void*)Fields(host).mCoverArt.CStr(), image.data);
        EXPECT_EQ(8, image.size);
        EXPECT_EQ((void*)0x1234, image.hostRef);
        EXPECT_EQ(kBFErrBadParam, GetArt(host, nullptr));   // art there, but no record to fill
        mMedia.picture = nullptr;
        DeleteHosts();
    }
}

// The item has neither an identifier nor a source, so once the download is refused there is no
// folder to fall back on: the art stays empty and no file is opened.
TEST_F(WMPHostMedia, EmbeddedPictureAtAURLIsDownloaded)
{
    SetURLDownloadCalls(&kRefusingService);
    FakePicture picture(L"http://player.local/picture/17");
    mMedia.picture = &picture;
    WMPVisualHost& host = StartedHost();
    sOpened.clear();   // the engine's description
    host.NewMedia(&mMedia);
    ASSERT_EQ(1u, sDownloads.size());
    EXPECT_EQ("http://player.local/picture/17", sDownloads[0]);
    EXPECT_EQ(0, Fields(host).mCoverArt.Length());
    EXPECT_TRUE(sOpened.empty());
    mMedia.picture = nullptr;
}

// D:\Music\Album\01.wma with collection {A}: the names beside it in order, the first
// that reads wins. The files lie in a folder of ours that stands in for D:\Music\Album.
TEST_F(WMPHostMedia, AlbumArtCandidatesInOrder)
{
    // The files from index first onwards exist. With first = 2 the host asks for names 0, 1 and 2,
    // stops, and holds "Folder.jpg"; with first = 6 there are no files, so all six names are asked
    // for and there is no art.
    for (int first = 0; first <= 6; ++first) {
        SCOPED_TRACE(first);
        TempFolder folder;
        // Each file contains its own name, so the loaded art tells which file was read.
        for (int i = first; i < 6; ++i)
            folder.WriteFile(kArtNames[i], std::string(kArtNames[i]));
        sFrom = L"D:\\Music\\Album\\";
        sTo = Widen(folder.Path()) + L"\\";
        sOpened.clear();

        FakeMedia media;
        media.attributes[L"WM/WMCollectionID"] = L"{A}";
        media.hasSource = true;
        media.source = L"D:\\Music\\Album\\01.wma";
        // This host never gets an engine instance; finding the cover art does not depend on one.
        WMPVisualHost host;
        host.NewMedia(&media);

        std::vector<std::wstring> want;
        for (int i = 0; i <= first && i < 6; ++i)
            want.push_back(L"D:\\Music\\Album\\" + Widen(kArtNames[i]));
        EXPECT_EQ(want, sOpened);
        EXPECT_EQ(first < 6 ? std::string(kArtNames[first]) : std::string(), TextOf(Fields(host).mCoverArt));
        BFImageRef image = {};
        EXPECT_EQ(first < 6 ? 0L : (long)kBFErrNoCoverArt, GetArt(host, &image));
        EXPECT_EQ(1, media.refs);
    }
}

// The check is that no open or download is even attempted, which is stricter than finding no art:
// each of these items must be turned down before a path is built and tried.
TEST_F(WMPHostMedia, NoAlbumArtFileIsTried)
{
    SetURLDownloadCalls(&kRefusingService);
    struct Case {
        const char* what;
        const wchar_t* id;       // null: no collection identifier
        const wchar_t* source;   // null: no source location
    } cases[] = {
        { "no identifier", nullptr, L"D:\\Music\\Album\\01.wma" },
        { "identifier of 2 bytes", L"{A", L"D:\\Music\\Album\\01.wma" },
        { "no source", L"{A}", nullptr },
        { "identifier with a backslash", L"..\\..\\Windows\\x", L"D:\\Music\\Album\\01.wma" },
        { "identifier with a slash", L"{A}/../x", L"D:\\Music\\Album\\01.wma" },
        { "identifier with a drive", L"C:{A}", L"D:\\Music\\Album\\01.wma" },
        { "identifier with dots", L"{A}..{B}", L"D:\\Music\\Album\\01.wma" },
        { "source without a folder (URL)", L"{A}", L"http://server/music/01.wma" },
        { "source without a folder (bare name)", L"{A}", L"01.wma" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMedia media;
        if (c.id != nullptr)
            media.attributes[L"WM/WMCollectionID"] = c.id;
        media.hasSource = c.source != nullptr;
        media.source = c.source != nullptr ? c.source : L"";
        sOpened.clear();
        sDownloads.clear();
        WMPVisualHost host;
        host.NewMedia(&media);
        EXPECT_TRUE(sOpened.empty()) << (sOpened.empty() ? "" : Narrow(sOpened[0]));
        EXPECT_TRUE(sDownloads.empty());
        EXPECT_EQ(0, Fields(host).mCoverArt.Length());
    }

    // Three bytes and a dot are fine.
    FakeMedia media;
    media.attributes[L"WM/WMCollectionID"] = L"{A.B}";
    media.hasSource = true;
    media.source = L"D:\\Music\\Album\\01.wma";
    sOpened.clear();
    WMPVisualHost host;
    host.NewMedia(&media);
    // sFrom is empty in this test, so the names go to the real drive unchanged. The count of six
    // relies on none of them existing there, as the first file that could be read would end the
    // search.
    ASSERT_EQ(6u, sOpened.size());
    EXPECT_EQ(L"D:\\Music\\Album\\AlbumArt_{A.B}_Large.jpg", sOpened[0]);
}

TEST_F(WMPHostMedia, PictureThatGivesNothingLeadsToTheFolder)
{
    // Each row breaks one step on the way to the picture's location. The picture file itself
    // exists throughout, so FOLDER can only come from the fallback. The S_FALSE row matters
    // because SUCCEEDED would accept that code.
    struct Case {
        const char* what;
        bool media3;
        bool giveURL;
        VARTYPE type;
        HRESULT result;
        size_t wantByType;
    } cases[] = {
        { "no IWMPMedia3", false, true, VT_DISPATCH, S_OK, 0 },
        { "picture without a location", true, false, VT_DISPATCH, S_OK, 1 },
        { "value of another type", true, true, VT_I4, S_OK, 1 },
        { "call that fails", true, true, VT_DISPATCH, E_FAIL, 1 },
        { "call that answers S_FALSE", true, true, VT_DISPATCH, S_FALSE, 1 },
    };
    TempFolder folder;
    folder.WriteFile("pic.jpg", std::string("EMBEDDED"));
    folder.WriteFile("Folder.jpg", std::string("FOLDER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring url = Widen(folder.PathOf("pic.jpg"));
        FakePicture picture(c.giveURL ? url.c_str() : nullptr);
        FakeMedia media;
        media.answersMedia3 = c.media3;
        media.picture = &picture;
        media.pictureType = c.type;
        media.pictureResult = c.result;
        media.attributes[L"WM/WMCollectionID"] = L"{A}";
        media.hasSource = true;
        media.source = Widen(folder.PathOf("01.wma"));
        WMPVisualHost host;
        host.NewMedia(&media);
        EXPECT_EQ("FOLDER", TextOf(Fields(host).mCoverArt));
        // Without IWMPMedia3 there is no interface to ask for a picture, hence 0; in the other
        // rows the question is put once and its answer is rejected.
        EXPECT_EQ(c.wantByType, media.askedByType.size());
        EXPECT_EQ(1, picture.refs);
        EXPECT_EQ(1, media.refs);
        // Checked while the host and the item are still alive, so a string that was released only
        // on their destruction would fail here too.
        EXPECT_EQ(0, BSTRLedger::GivenOutstanding());
        EXPECT_EQ(0, BSTRLedger::HostOutstanding());
    }
}

TEST_F(WMPHostMedia, LargeFilesAreCutAtTheCap)
{
    TempFolder folder;
    // One byte more than the cap of 3,000,000: index 2999999 is the last that fits and index
    // 3000000 the first that does not. The two marks make a cut that is off by one visible.
    std::string big(3000001, 'b');
    big[2999999] = 'E';   // the last byte kept
    big[3000000] = 'X';   // the one cut off
    folder.WriteFile("AlbumArt_{A}_Large.jpg", big);
    folder.WriteFile("AlbumArt_{A}.jpg", std::string("SECOND"));
    folder.WriteFile("AlbumArt_{A}_Small.jpg", big);

    WMPVisualHost host;
    BFFileSpec spec;
    spec.AssignAbsolutePath(folder.PathOf("AlbumArt_{A}_Large.jpg").c_str());
    // Truncation is reported as an error, yet the bytes read so far are kept; the two searches
    // below depend on both halves of that.
    EXPECT_EQ(kBFErrTruncated, host.LoadCoverArt(spec));
    EXPECT_EQ(big.substr(0, 3000000), TextOf(Fields(host).mCoverArt));

    // A truncated first name is not a success: the next one is tried and wins.
    FakeMedia media;
    media.attributes[L"WM/WMCollectionID"] = L"{A}";
    media.hasSource = true;
    media.source = Widen(folder.PathOf("01.wma"));
    // The host still holds the 3,000,000 bytes of the direct load, so this also shows that a later
    // success replaces them completely.
    host.NewMedia(&media);
    EXPECT_EQ("SECOND", TextOf(Fields(host).mCoverArt));

    // Only the last name there, too large: its first 3,000,000 bytes stay.
    DeleteFileW(Widen(folder.PathOf("AlbumArt_{A}_Large.jpg")).c_str());
    DeleteFileW(Widen(folder.PathOf("AlbumArt_{A}.jpg")).c_str());
    sOpened.clear();
    host.NewMedia(&media);
    // The small file is the last name in kArtNames, so five failed opens come before it, and no
    // later attempt follows that could drop its truncated content.
    EXPECT_EQ(6u, sOpened.size());
    EXPECT_EQ(big.substr(0, 3000000), TextOf(Fields(host).mCoverArt));

    // A missing file: its error, and no cover art.
    spec.AssignAbsolutePath(folder.PathOf("none.jpg").c_str());
    // The host holds 3,000,000 bytes at this point, so the empty art afterwards proves that a
    // failed load discards the old picture.
    EXPECT_EQ(kBFErrFileNotFound, host.LoadCoverArt(spec));
    EXPECT_EQ(0, Fields(host).mCoverArt.Length());
}

TEST_F(WMPHostMedia, TextsAndTheirFallbacks)
{
    // The wanted questions show that each text stops at its first non-empty answer. A missing
    // attribute and an empty one count alike: Artist is empty in the second row and absent in the
    // third, and both move on to WM/AlbumArtist. The identifier comes first because the art is
    // looked for before the texts.
    struct Case {
        const char* what;
        std::map<std::wstring, std::wstring> attributes;
        HRESULT textResult;
        const wchar_t* title;
        const wchar_t* artist;
        const wchar_t* album;
        std::vector<std::wstring> wantAsked;
    } cases[] = {
        { "all first choices",
          { { L"Title", L"Song" }, { L"Artist", L"Band" }, { L"WM/AlbumTitle", L"Record" },
            { L"WM/AlbumArtist", L"Other" }, { L"WM/OriginalAlbumTitle", L"Other" } },
          S_OK, L"Song", L"Band", L"Record",
          { L"WM/WMCollectionID", L"Title", L"Artist", L"WM/AlbumTitle" } },
        { "empty artist: album artist; composer not asked",
          { { L"Artist", L"" }, { L"WM/AlbumArtist", L"Album Band" }, { L"WM/Composer", L"Writer" } },
          S_OK, L"", L"Album Band", L"",
          { L"WM/WMCollectionID", L"Title", L"Artist", L"WM/AlbumArtist", L"WM/AlbumTitle",
            L"WM/OriginalAlbumTitle" } },
        { "composer when both are empty",
          { { L"WM/AlbumArtist", L"" }, { L"WM/Composer", L"Writer" }, { L"WM/OriginalAlbumTitle", L"First Press" } },
          S_OK, L"", L"Writer", L"First Press",
          { L"WM/WMCollectionID", L"Title", L"Artist", L"WM/AlbumArtist", L"WM/Composer", L"WM/AlbumTitle",
            L"WM/OriginalAlbumTitle" } },
        { "result codes are not looked at",
          { { L"Title", L"Song" }, { L"Artist", L"Band" }, { L"WM/AlbumTitle", L"Record" } },
          E_FAIL, L"Song", L"Band", L"Record",
          { L"WM/WMCollectionID", L"Title", L"Artist", L"WM/AlbumTitle" } },
        { "non-ASCII text stays UTF-16",
          { { L"Title", L"Gr\u00fc\u00dfe \u2603 \U0001F3B5" } },
          S_OK, L"Gr\u00fc\u00dfe \u2603 \U0001F3B5", L"", L"",
          { L"WM/WMCollectionID", L"Title", L"Artist", L"WM/AlbumArtist", L"WM/Composer", L"WM/AlbumTitle",
            L"WM/OriginalAlbumTitle" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMedia media;
        media.attributes = c.attributes;
        media.textResult = c.textResult;
        WMPVisualHost& host = StartedHost();
        // Taken after the host has started, so commands sent during its start are not counted as
        // this item's.
        int mark = sEngine.CallCount();
        host.NewMedia(&media);
        auto commands = CallsFrom(mark, kREC_Command);
        ASSERT_EQ(1u, commands.size());
        EXPECT_EQ(kTrck, commands[0].message);
        // The engine is given the address of the host's own record, so the record has to live as
        // long as the host and not just for the call.
        EXPECT_EQ((intptr_t)&Fields(host).mTrackInfo, commands[0].arg1);
        EXPECT_EQ(0, commands[0].arg2);
        const BFTrackInfo& t = commands[0].track;
        EXPECT_EQ(3100, t.size);
        EXPECT_EQ(224, t.version);
        // The comparison runs to the terminating zero. In the last row the musical note takes two
        // UTF-16 units, a surrogate pair, and both must arrive.
        EXPECT_EQ(std::wstring(c.title), std::wstring(t.title));
        EXPECT_EQ(std::wstring(c.artist), std::wstring(t.artist));
        EXPECT_EQ(std::wstring(c.album), std::wstring(t.album));
        EXPECT_EQ(c.wantAsked, media.asked);
        EXPECT_EQ(1, media.refs);
        DeleteHosts();
    }
}

TEST_F(WMPHostMedia, LongTextsAreCutAt255Units)
{
    std::wstring title;
    // A running alphabet instead of one repeated letter, so a shifted copy would show. The last
    // unit kept, index 254, is 'u' (254 % 26 = 20), and the zero stands where 'v' would have been.
    for (int i = 0; i < 300; ++i)
        title += (wchar_t)(L'a' + i % 26);
    // Exactly at the limit: nothing is cut and the terminator still fits at index 255.
    std::wstring artist(255, L'r');
    mMedia.attributes[L"Title"] = title;
    mMedia.attributes[L"Artist"] = artist;
    WMPVisualHost& host = StartedHost();
    host.NewMedia(&mMedia);
    BFTrackInfo t = LastTrack();
    EXPECT_EQ(title.substr(0, 255), std::wstring(t.title));
    EXPECT_EQ(0, t.title[255]);
    EXPECT_EQ(artist, std::wstring(t.artist));
    EXPECT_EQ(0, t.artist[255]);
}

TEST_F(WMPHostMedia, NullItemSendsAnEmptyRecordAndDropsTheArt)
{
    TempFolder folder;
    folder.WriteFile("pic.jpg", std::string("EMBEDDED"));
    std::wstring url = Widen(folder.PathOf("pic.jpg"));
    FakePicture picture(url.c_str());
    mMedia.picture = &picture;
    mMedia.attributes[L"Title"] = L"Song";
    WMPVisualHost& host = StartedHost();
    host.NewMedia(&mMedia);
    ASSERT_EQ("EMBEDDED", TextOf(Fields(host).mCoverArt));
    mMedia.picture = nullptr;

    int mark = sEngine.CallCount();
    host.NewMedia(nullptr);
    auto commands = CallsFrom(mark, kREC_Command);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(kTrck, commands[0].message);
    // Everything but the size, in the first four bytes, and the version, from byte 4, has to be
    // zero.
    unsigned char want[3100] = {};
    want[0] = 0x1C;   // 3100 = 0x0C1C, little-endian
    want[1] = 0x0C;
    want[4] = 224;
    // Compares the whole record and not just the texts up to their terminators, so remains of
    // "Song" from the first item would fail even behind a leading zero.
    EXPECT_EQ(0, memcmp(want, &commands[0].track, sizeof(want)));
    EXPECT_EQ(0, Fields(host).mCoverArt.Length());
    BFImageRef image = {};
    EXPECT_EQ(kBFErrNoCoverArt, GetArt(host, &image));
    // kRArt is answered with 0 even though the kGArt before it gave no image.
    EXPECT_EQ(0, WMPVisualHost::WMPCallbackFcn(&host, kRArt, (intptr_t)&image, 0));
}

TEST_F(WMPHostMedia, RecordWaitsForTheInstance)
{
    mMedia.attributes[L"Title"] = L"Before";
    WMPVisualHost& host = NewHost();
    host.NewMedia(&mMedia);
    EXPECT_EQ(0, sEngine.CallCount());   // no instance: the engine is not even started

    // The item is not passed in again, so the title must come from the record the host filled in
    // NewMedia; creating the instance sends it exactly once.
    host.CreateEngineInstance();
    auto commands = sEngine.Calls(kREC_Command);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(kTrck, commands[0].message);
    EXPECT_EQ(std::wstring(L"Before"), std::wstring(commands[0].track.title));
}

}  // namespace
