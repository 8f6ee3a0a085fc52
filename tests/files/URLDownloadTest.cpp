// URL download: the bind-status call-back driven directly with streams of our own,
// whole downloads of file URLs through the system's URL service, and downloads through
// a scripted service (a location without a scheme, a service that keeps the call-back).
#include "URLDownload.h"

#include "BFError.h"
#include "TempFolder.h"
#include "TextOf.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// A stream that hands out bytes of a pattern and answers Read as scripted.
class ScriptedStream : public IStream {
public:
    // kFull hands out everything with S_OK, kShort half of it but still with S_OK, kFail nothing
    // with E_FAIL, and kPending everything but with E_PENDING.
    enum Mode { kFull, kShort, kFail, kPending };

    explicit ScriptedStream(Mode inMode) : mMode(inMode) {}

    std::vector<ULONG> asked;   // the count of every Read
    // Starts at 1 for the test that owns the stream. Release never deletes, as the streams live on
    // the stack, so a test can read the count afterwards and see whether the call-back gave back
    // what it took.
    long refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override
    {
        if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IStream) ||
            IsEqualIID(inIID, IID_ISequentialStream)) {
            *outObj = this;
            AddRef();
            return S_OK;
        }
        *outObj = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    HRESULT STDMETHODCALLTYPE Read(void* outBuf, ULONG inCount, ULONG* outRead) override
    {
        asked.push_back(inCount);
        ULONG give = inCount;
        if (mMode == kShort)
            give = inCount / 2;
        if (mMode == kFail)
            give = 0;
        // mNext runs on from one Read to the next, so the pieces put together equal Pattern() of
        // the total length. Reads of 5 and 3 bytes give "abcde" and "fgh"; a block lost or stored
        // twice would break the sequence.
        for (ULONG i = 0; i < give; ++i)
            static_cast<char*>(outBuf)[i] = (char)('a' + (mNext++ % 26));
        if (outRead != nullptr)
            *outRead = give;
        if (mMode == kFail)
            return E_FAIL;
        return mMode == kPending ? E_PENDING : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    Mode mMode;
    unsigned mNext = 0;
};

// The medium takes no reference for itself, so the stream has to outlive it.
STGMEDIUM StreamMedium(IStream* inStream)
{
    STGMEDIUM medium = {};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = inStream;
    return medium;
}

// The pattern ScriptedStream hands out, first inLen bytes.
std::string Pattern(size_t inLen)
{
    std::string out;
    for (size_t i = 0; i < inLen; ++i)
        out += (char)('a' + (i % 26));
    return out;
}

// One call-back with its downloader reference; released at the end of the test.
struct Callback {
    URLDownloadCallback* cb;
    // A new call-back starts with one reference, which belongs to this holder. The destructor
    // drops it and expects 0, so a test that leaves a reference behind fails here.
    explicit Callback(long inMax) : cb(new URLDownloadCallback(UtilStr("file:///Z:/x"), inMax)) {}
    ~Callback() { EXPECT_EQ(0u, cb->Release()); }
    URLDownloadCallback* operator->() { return cb; }
};

// One OnDataAvailable on a fresh call-back.
TEST(URLDownloadCallback, OneNotification)
{
    // total is the number of bytes available since the start of the transfer, not the size of the
    // new block. With a maximum of 8 and a total of 12, the call-back asks for 8 bytes only,
    // answers E_ABORT to stop the service and still records status 0, since reaching the cap
    // counts as success. A total of exactly 8 does not stop anything.
    struct Case {
        const char* what;
        long maxBytes;
        DWORD total;
        DWORD flags;
        ScriptedStream::Mode mode;
        HRESULT wantHR;
        long wantStatus;
        std::vector<ULONG> wantAsked;
        size_t wantLen;   // bytes of mData; only checked while the transfer is not failed
    } cases[] = {
        { "a first block", 3000000, 10, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kFull, S_OK,
          kBFErrInProgress, {10}, 10 },
        { "the last block completes", 3000000, 10, BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION,
          ScriptedStream::kFull, S_OK, 0, {10}, 10 },
        { "a short read fails", 3000000, 10, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kShort, E_ABORT,
          kBFErrFailed, {10}, 0 },
        { "a failing read fails", 3000000, 10, BSCF_LASTDATANOTIFICATION, ScriptedStream::kFail, E_ABORT,
          kBFErrFailed, {10}, 0 },
        { "E_PENDING with every byte is a good read", 3000000, 10, BSCF_FIRSTDATANOTIFICATION,
          ScriptedStream::kPending, S_OK, kBFErrInProgress, {10}, 10 },
        { "more than the cap stops at the cap", 8, 12, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kFull,
          E_ABORT, 0, {8}, 8 },
        { "exactly the cap goes on", 8, 8, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kFull, S_OK,
          kBFErrInProgress, {8}, 8 },
        { "no cap without a positive maximum", 0, 12, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kFull,
          S_OK, kBFErrInProgress, {12}, 12 },
        { "nothing new reads nothing", 3000000, 0, BSCF_FIRSTDATANOTIFICATION, ScriptedStream::kFull, S_OK,
          kBFErrInProgress, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Callback cb(c.maxBytes);
        ScriptedStream stream(c.mode);
        STGMEDIUM medium = StreamMedium(&stream);
        EXPECT_EQ(c.wantHR, cb->OnDataAvailable(c.flags, c.total, nullptr, &medium));
        EXPECT_EQ(c.wantStatus, cb->Status());
        EXPECT_EQ(c.wantAsked, stream.asked);
        // What mData holds after a failed transfer is left open, so it is compared in the other
        // cases only.
        if (c.wantStatus != kBFErrFailed) {
            EXPECT_EQ(Pattern(c.wantLen), TextOf(cb->Data()));
        }
        // The stream must be back at the test's own reference, whichever way the notification
        // went.
        EXPECT_EQ(1, stream.refs);
    }
}

TEST(URLDownloadCallback, PiecesAreAppendedUpToTheCap)
{
    Callback cb(8);
    ScriptedStream stream(ScriptedStream::kFull);
    STGMEDIUM medium = StreamMedium(&stream);
    // The totals are cumulative: 5 reads 5 bytes, the second 5 brings nothing new and causes no
    // Read, and 12 is cut to the cap of 8, which leaves 3 to read. That is why asked ends up as
    // {5, 3}.
    EXPECT_EQ(S_OK, cb->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION, 5, nullptr, &medium));
    EXPECT_EQ(S_OK, cb->OnDataAvailable(BSCF_INTERMEDIATEDATANOTIFICATION, 5, nullptr, &medium));
    EXPECT_EQ(E_ABORT, cb->OnDataAvailable(BSCF_INTERMEDIATEDATANOTIFICATION, 12, nullptr, &medium));
    EXPECT_EQ((std::vector<ULONG>{5, 3}), stream.asked);
    EXPECT_EQ(Pattern(8), TextOf(cb->Data()));
    EXPECT_EQ(0, cb->Status());

    // The service answers the abort with OnStopBinding(E_ABORT): the data stays complete.
    EXPECT_EQ(S_OK, cb->OnStopBinding(E_ABORT, nullptr));
    EXPECT_EQ(0, cb->Status());
}

TEST(URLDownloadCallback, MediumThatIsNoStreamFails)
{
    Callback cb(100);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(E_ABORT, cb->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION, 10, nullptr, &medium));
    EXPECT_EQ(kBFErrFailed, cb->Status());
    // A fresh call-back is needed because the first one already has its outcome, and a recorded
    // outcome is not replaced.
    Callback cb2(100);
    EXPECT_EQ(E_ABORT, cb2->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION, 10, nullptr, nullptr));
    EXPECT_EQ(kBFErrFailed, cb2->Status());
}

TEST(URLDownloadCallback, FirstOutcomeWins)
{
    // OnStopBinding turns the service's result into a status: S_OK into 0, E_ABORT into
    // kBFErrAborted, and the other failures tried here into kBFErrUnknown. The first status
    // recorded then has to survive every later notification.
    struct Case {
        HRESULT first;
        long wantFirst;
    } cases[] = {
        { S_OK, 0 },
        { E_ABORT, kBFErrAborted },
        { E_FAIL, kBFErrUnknown },
        { INET_E_RESOURCE_NOT_FOUND, kBFErrUnknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Callback cb(100);
        EXPECT_EQ(S_OK, cb->OnStopBinding(c.first, nullptr));
        EXPECT_EQ(c.wantFirst, cb->Status());
        // Each later result is tried against each first one, including the same one again.
        for (HRESULT later : {S_OK, E_ABORT, E_FAIL}) {
            cb->OnStopBinding(later, nullptr);
            EXPECT_EQ(c.wantFirst, cb->Status());
        }
        // Nor does a last data notification change it.
        ScriptedStream stream(ScriptedStream::kFull);
        STGMEDIUM medium = StreamMedium(&stream);
        cb->OnDataAvailable(BSCF_LASTDATANOTIFICATION, 4, nullptr, &medium);
        EXPECT_EQ(c.wantFirst, cb->Status());
    }

    // A failed read after the data was complete does not undo the outcome either.
    Callback cb(100);
    ScriptedStream good(ScriptedStream::kFull);
    STGMEDIUM medium = StreamMedium(&good);
    // This completes the transfer with 4 bytes and status 0. The next total of 9 makes the
    // call-back read again, and although that read fails and the service is told E_ABORT, the
    // status stays 0.
    cb->OnDataAvailable(BSCF_LASTDATANOTIFICATION, 4, nullptr, &medium);
    ScriptedStream bad(ScriptedStream::kFail);
    medium = StreamMedium(&bad);
    EXPECT_EQ(E_ABORT, cb->OnDataAvailable(BSCF_LASTDATANOTIFICATION, 9, nullptr, &medium));
    EXPECT_EQ(0, cb->Status());
}

TEST(URLDownloadCallback, BindInfo)
{
    Callback cb(100);
    DWORD flags = 0;
    BINDINFO info;
    // The fill pattern makes any byte that GetBindInfo fails to clear visible. cbSize is set after
    // it, because the call-back reads the record's size from there.
    memset(&info, 0xAB, sizeof(info));
    info.cbSize = sizeof(info);
    EXPECT_EQ(S_OK, cb->GetBindInfo(&flags, &info));
    EXPECT_EQ((DWORD)(BINDF_ASYNCSTORAGE | BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_RESYNCHRONIZE |
                      BINDF_NO_UI | BINDF_SILENTOPERATION | BINDF_PRAGMA_NO_CACHE),
              flags);
    EXPECT_EQ((ULONG)sizeof(info), info.cbSize);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&info);
    // The check starts behind cbSize, which has to keep its value while the rest is zeroed.
    for (size_t i = sizeof(info.cbSize); i < sizeof(info); ++i)
        ASSERT_EQ(0, bytes[i]) << "byte " << i;
    EXPECT_EQ(BINDVERB_GET, info.dwBindVerb);
    EXPECT_EQ(0u, info.dwCodePage);

    // A caller with a shorter record gets only that much cleared.
    unsigned char shortInfo[sizeof(BINDINFO)];
    memset(shortInfo, 0xAB, sizeof(shortInfo));
    // With a size of 12, bytes 4 to 11 must become 0 while those from 12 on keep 0xAB. Clearing a
    // full BINDINFO would write past the end of a shorter caller's record.
    const ULONG shortSize = 12;
    memcpy(shortInfo, &shortSize, sizeof(shortSize));
    EXPECT_EQ(S_OK, cb->GetBindInfo(&flags, reinterpret_cast<BINDINFO*>(shortInfo)));
    for (size_t i = 4; i < shortSize; ++i)
        EXPECT_EQ(0, shortInfo[i]) << "byte " << i;
    for (size_t i = shortSize; i < sizeof(shortInfo); ++i)
        ASSERT_EQ(0xAB, shortInfo[i]) << "byte " << i;
}

TEST(URLDownloadCallback, Interfaces)
{
    Callback cb(100);
    void* obj = nullptr;
    // Each successful query adds a reference, so the two of them take the count from 1 to 3, and
    // the two Release calls below bring it back to the holder's one.
    EXPECT_EQ(S_OK, cb->QueryInterface(IID_IUnknown, &obj));
    EXPECT_EQ(static_cast<IBindStatusCallback*>(cb.cb), obj);
    EXPECT_EQ(S_OK, cb->QueryInterface(IID_IBindStatusCallback, &obj));
    EXPECT_EQ(static_cast<IBindStatusCallback*>(cb.cb), obj);
    EXPECT_EQ(3, cb->RefCount());
    EXPECT_EQ(2u, cb->Release());
    EXPECT_EQ(1u, cb->Release());
    // Any non-null value will do here; it shows that a refused query resets the pointer and does
    // not just leave it alone.
    obj = &obj;
    EXPECT_EQ(E_NOINTERFACE, cb->QueryInterface(IID_IStream, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(1, cb->RefCount());

    LONG priority = 0;
    EXPECT_EQ(E_NOTIMPL, cb->GetPriority(&priority));
    EXPECT_EQ(E_NOTIMPL, cb->OnLowResource(0));
    EXPECT_EQ(S_OK, cb->OnStartBinding(0, nullptr));
    EXPECT_EQ(S_OK, cb->OnProgress(1, 2, BINDSTATUS_DOWNLOADINGDATA, L"x"));
    EXPECT_EQ(S_OK, cb->OnObjectAvailable(IID_IUnknown, nullptr));
    EXPECT_EQ(kBFErrInProgress, cb->Status());
}

// A URL of the file:///C:/... form for a Windows path.
std::string FileURL(const std::string& inPath)
{
    std::string url = "file:///";
    for (char c : inPath)
        url += (c == '\\') ? '/' : c;
    return url;
}

// A folder on drive Z: (the Unix root), where Wine's URL service reads file URLs.
class ZFolder {
public:
    ZFolder()
    {
        // /tmp is shared by every Wine prefix on the machine, and process ids of different
        // prefixes' servers repeat: the folder is one this process made, never one it found.
        CreateDirectoryA("Z:\\tmp", nullptr);
        std::string stem = "Z:\\tmp\\polar_download_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(GetTickCount()) + "_";
        bool made = false;
        for (int i = 0; i < 1000 && !made; ++i) {
            mPath = stem + std::to_string(i);
            // CreateDirectoryA fails when the name exists, so success proves that the folder is
            // new; otherwise the next number is tried.
            made = CreateDirectoryA(mPath.c_str(), nullptr) != 0;
        }
        EXPECT_TRUE(made) << mPath;
    }
    // The files go first because RemoveDirectoryA refuses a folder that is not empty. Just those
    // made through Write are known here, so a test that puts in a file some other way has to
    // delete it itself.
    ~ZFolder()
    {
        for (const std::string& f : mFiles)
            DeleteFileA(f.c_str());
        RemoveDirectoryA(mPath.c_str());
    }
    std::string Write(const std::string& inName, const std::string& inData)
    {
        std::string path = mPath + "\\" + inName;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, h) << path;
        DWORD put = 0;
        EXPECT_TRUE(WriteFile(h, inData.data(), (DWORD)inData.size(), &put, nullptr));
        EXPECT_EQ(inData.size(), (size_t)put);
        CloseHandle(h);
        mFiles.push_back(path);
        return path;
    }
    std::string PathOf(const std::string& inName) const { return mPath + "\\" + inName; }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

TEST(DownloadURL, FileURLs)
{
    ZFolder folder;
    std::string ten = "0123456789";
    std::string big(5000000, 'x');
    // Every 1000th byte gets a letter that moves on by one: 'A' at 0, 'B' at 1000, and 'A' again
    // at 26000.
    for (size_t i = 0; i < big.size(); i += 1000)
        big[i] = (char)('A' + (i / 1000) % 26);   // so a misplaced block shows
    std::string tenURL = FileURL(folder.Write("ten.bin", ten));
    std::string bigURL = FileURL(folder.Write("big.bin", big));

    // The old content shows whether a download replaces the output or appends to it.
    UtilStr out("old");
    EXPECT_EQ(0, DownloadURL(UtilStr(tenURL.c_str()), &out));
    EXPECT_EQ(ten, TextOf(out));

    DWORD start = GetTickCount();
    EXPECT_EQ(0, DownloadURL(UtilStr(bigURL.c_str()), &out));
    // The file is longer than the download's limit, so its first 3,000,000 bytes arrive and the
    // result is still 0.
    EXPECT_EQ(big.substr(0, 3000000), TextOf(out));
    printf("[ measured ] 5,000,000-byte file URL: %lu ms\n", (unsigned long)(GetTickCount() - start));

    // A missing file: an error, and the output as it was.
    UtilStr kept("kept");
    long err = DownloadURL(UtilStr(FileURL(folder.PathOf("missing.bin")).c_str()), &kept);
    // The exact code is left open; it must be a final error and not the status of a transfer still
    // under way.
    EXPECT_NE(0, err);
    EXPECT_NE(kBFErrInProgress, err);
    EXPECT_EQ("kept", TextOf(kept));

    // The data has nowhere to go.
    EXPECT_EQ(kBFErrBadParam, DownloadURL(UtilStr(tenURL.c_str()), nullptr));
}

// A URL service of our own: what it was asked, and how it treats the call-back.
struct FakeService {
    // kRefuse fails at once without touching the call-back. The others take a reference and differ
    // in what they report and when they give it back: kFailTransfer ends with E_FAIL, kLetGoLater
    // releases from another thread, kKeepForever holds on after a good end, and
    // kKeepWithoutOutcome holds on without sending data or an end.
    enum Mode { kCompleteAndLetGo, kRefuse, kFailTransfer, kKeepForever, kLetGoLater, kKeepWithoutOutcome };
    Mode mode = kCompleteAndLetGo;
    std::vector<std::string> urls;
    // Carries the reference the service took, which TearDown releases.
    IBindStatusCallback* kept = nullptr;
};
// Global because FakeOpenStream is called through a plain function pointer and has no other way to
// reach the test's settings.
FakeService sService;

// The thread owns the reference passed to it and gives it back after 400 ms, while DownloadURL is
// already waiting.
DWORD WINAPI ReleaseLater(void* inCallback)
{
    Sleep(400);
    static_cast<IBindStatusCallback*>(inCallback)->Release();
    return 0;
}

HRESULT FakeOpenStream(IUnknown*, const char* inURL, DWORD, IBindStatusCallback* inCallback)
{
    sService.urls.push_back(inURL);
    if (sService.mode == FakeService::kRefuse)
        return E_FAIL;
    // This reference stands for the service's hold on the call-back. It is taken before the first
    // notification, and each mode below has to release it or pass it on exactly once.
    inCallback->AddRef();
    inCallback->OnStartBinding(0, nullptr);
    if (sService.mode != FakeService::kKeepWithoutOutcome) {
        // The stream is gone at the end of this block, so the call-back has to read its bytes
        // during OnDataAvailable. The whole transfer is over before this function returns.
        ScriptedStream stream(ScriptedStream::kFull);
        STGMEDIUM medium = StreamMedium(&stream);
        inCallback->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION, 6, nullptr, &medium);
        inCallback->OnStopBinding(sService.mode == FakeService::kFailTransfer ? E_FAIL : S_OK, nullptr);
    }
    switch (sService.mode) {
        case FakeService::kKeepForever:
        case FakeService::kKeepWithoutOutcome:
            sService.kept = inCallback;
            break;
        case FakeService::kLetGoLater:
            // Closing the handle does not end the thread; it just avoids leaking the handle, as
            // nobody waits for it.
            CloseHandle(CreateThread(nullptr, 0, ReleaseLater, inCallback, 0, nullptr));
            break;
        default:
            inCallback->Release();
    }
    return S_OK;
}

class DownloadThroughService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service is shared by all the tests, so its mode, recorded URLs and kept pointer are
        // reset before each one.
        sService = FakeService();
        const URLDownloadCalls calls = { FakeOpenStream };
        SetURLDownloadCalls(&calls);
    }
    void TearDown() override
    {
        SetURLDownloadCalls(nullptr);
        // A count of 0 shows that the service held the last reference, so DownloadURL has dropped
        // its own.
        if (sService.kept != nullptr) {
            EXPECT_EQ(0u, sService.kept->Release());
        }
    }
};

TEST_F(DownloadThroughService, SchemeIsAddedOnlyWhenMissing)
{
    struct Case {
        const char* url;
        const char* want;
    } cases[] = {
        { "example.org/art/cover.jpg", "http://example.org/art/cover.jpg" },
        { "C:\\Music\\cover.jpg", "http://C:\\Music\\cover.jpg" },
        { "http://example.org/a.jpg", "http://example.org/a.jpg" },
        { "file:///Z:/music/a.jpg", "file:///Z:/music/a.jpg" },
        { "x.y1://store/7", "x.y1://store/7" },
    };
    for (const Case& c : cases) {
        sService.urls.clear();
        UtilStr out;
        EXPECT_EQ(0, DownloadURL(UtilStr(c.url), &out)) << c.url;
        ASSERT_EQ(1u, sService.urls.size());
        EXPECT_EQ(c.want, sService.urls[0]);
        EXPECT_EQ(Pattern(6), TextOf(out));
    }
}

TEST_F(DownloadThroughService, FailuresLeaveTheOutputAlone)
{
    // A refusal leaves the call-back at its starting status, so DownloadURL returns
    // kBFErrInProgress rather than the service's E_FAIL. In the failed transfer six bytes have
    // already arrived, and they must not reach the output.
    struct Case {
        FakeService::Mode mode;
        long want;
    } cases[] = {
        { FakeService::kRefuse, kBFErrInProgress },       // no outcome was ever recorded
        { FakeService::kFailTransfer, kBFErrUnknown },
    };
    for (const Case& c : cases) {
        sService.mode = c.mode;
        UtilStr out("kept");
        EXPECT_EQ(c.want, DownloadURL(UtilStr("http://example.org/a.jpg"), &out));
        EXPECT_EQ("kept", TextOf(out));
    }
}

TEST_F(DownloadThroughService, WaitsForTheServiceToLetGo)
{
    sService.mode = FakeService::kLetGoLater;
    UtilStr out;
    DWORD start = GetTickCount();
    EXPECT_EQ(0, DownloadURL(UtilStr("http://example.org/a.jpg"), &out));
    // The unsigned difference stays right even if the tick counter wraps around between the two
    // readings.
    DWORD took = GetTickCount() - start;
    // The reference is released after about 400 ms; the lower limit sits below that to allow for
    // the coarse tick counter.
    EXPECT_GE(took, 300u);    // at least one look after the service still held it
    EXPECT_LT(took, 4500u);   // well before the bound
    EXPECT_EQ(Pattern(6), TextOf(out));
}

TEST_F(DownloadThroughService, ServiceThatNeverLetsGoIsWaitedForAboutFiveSeconds)
{
    sService.mode = FakeService::kKeepForever;
    UtilStr out;
    DWORD start = GetTickCount();
    // The outcome was recorded before the wait, so the download succeeds even though the service
    // never lets go.
    EXPECT_EQ(0, DownloadURL(UtilStr("http://example.org/a.jpg"), &out));
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 4800u);
    EXPECT_LT(took, 8000u);
    EXPECT_EQ(Pattern(6), TextOf(out));
    // The call-back outlives the download while the service holds it.
    ASSERT_NE(nullptr, sService.kept);
    // The one reference left is the service's. The cast is valid because the call-back kept here
    // is the URLDownloadCallback that DownloadURL made.
    EXPECT_EQ(1, static_cast<URLDownloadCallback*>(sService.kept)->RefCount());
}

// Waiting is for a service that has reported an end but still holds the call-back. Without an end,
// DownloadURL returns well before the five-second bound, even though the service keeps its
// reference.
TEST_F(DownloadThroughService, NoWaitWithoutAnOutcome)
{
    sService.mode = FakeService::kKeepWithoutOutcome;
    UtilStr out("kept");
    DWORD start = GetTickCount();
    EXPECT_EQ(kBFErrInProgress, DownloadURL(UtilStr("http://example.org/a.jpg"), &out));
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ("kept", TextOf(out));
}

}  // namespace
