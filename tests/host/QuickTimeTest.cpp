// The media-library layer: found through QTSysDir, loaded on the first call, every
// call harmless when the library is absent.
#include "HostFixture.h"

#include "BFQuickTime.h"
#include "FakeQTML.h"

#include <optional>

using namespace hosttest;

namespace {

// The layer is called through static functions and keeps its loaded library between tests, so it
// is released on both sides of each test. Old registrations are removed before that, so a test
// starts with no folder to find.
class QuickTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        QTSysDirValue::RemoveAll();
        BFQuickTime::Release();
    }
    void TearDown() override { BFQuickTime::Release(); }

    // The fake the layer loaded, reset.
    FakeQTML Loaded()
    {
        // GetModuleHandleW finds a module but does not load one, so the layer must have loaded the
        // library before this is called. The reset drops earlier records, and a test then counts
        // only its own calls.
        FakeQTML qt;
        EXPECT_TRUE(qt.BindModule(GetModuleHandleW(L"QuickTime.qts")));
        if (qt.lib != nullptr)
            qt.Reset();
        return qt;
    }
};

TEST_F(QuickTime, AbsentLibraryMakesEveryCallHarmless)
{
    ASSERT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts"));
    // A handle is a pointer to a master pointer, built here by hand from locals. The check of
    // master at the end shows that DisposeHandle left it alone.
    char block[4] = { 1, 2, 3, 4 };
    Ptr master = block;
    Handle h = &master;
    EXPECT_FALSE(BFQuickTime::Available());
    BFQuickTime::HLock(h);
    BFQuickTime::HUnlock(h);
    EXPECT_EQ(0, BFQuickTime::GetHandleSize(h));
    BFQuickTime::DisposeHandle(h);
    BFQuickTime::MacSetPort((GrafPtr)0x1234);
    // Values that differ from zero and from each other, so a point that was cleared or swapped
    // would show.
    Point p = { 7, 9 };
    EXPECT_FALSE(BFQuickTime::GlobalToLocal(&p));
    EXPECT_EQ(7, p.v);
    EXPECT_EQ(9, p.h);
    EXPECT_EQ(block, master);
    // None of the calls above may have brought the library in as a side effect.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts"));
}

// QTSysDir is looked up under the machine's key, then the user's; the first folder that
// holds the library wins, and a folder without it counts as no entry.
TEST_F(QuickTime, FoundThroughEitherRegistration)
{
    const std::wstring folder = FakeQTML::FolderOf(FAKE_QTML_DLL);
    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    // The temporary folder stands for a registered folder that does not hold the library.
    const std::wstring noLibrary = tempBuf;
    struct Case {
        const char* what;
        std::wstring machine, user;   // empty: no entry under that root
        bool want;
    } cases[] = {
        { "machine", folder, L"", true },
        { "machine, trailing separator", folder + L"\\", L"", true },
        { "user", L"", folder, true },
        { "a machine entry that names no library does not hide the user's", noLibrary, folder, true },
        { "user folder without the library", L"", noLibrary, false },
    };
    for (const Case& c : cases) {
        // The layer keeps the outcome of its first lookup, so without this release each case would
        // get the answer of the one before.
        BFQuickTime::Release();
        ASSERT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts")) << c.what;
        // Optional, so that a root without an entry in this case gets none. The entries last until
        // the end of the pass, which keeps them in place for the lookup below and out of the next
        // case.
        std::optional<QTSysDirValue> machine, user;
        if (!c.machine.empty()) {
            ASSERT_TRUE(machine.emplace(HKEY_LOCAL_MACHINE, c.machine).Ok()) << c.what;
        }
        if (!c.user.empty()) {
            ASSERT_TRUE(user.emplace(HKEY_CURRENT_USER, c.user).Ok()) << c.what;
        }
        EXPECT_EQ(c.want, BFQuickTime::Available()) << c.what;
        // The answer must agree with what is really loaded in the process, so a folder that is
        // merely registered does not pass.
        EXPECT_EQ(c.want, GetModuleHandleW(L"QuickTime.qts") != nullptr) << c.what;
        if (!c.want) {
            EXPECT_EQ(0, BFQuickTime::GetHandleSize(nullptr)) << c.what;
        }
    }
}

TEST_F(QuickTime, CallsReachTheLibrary)
{
    QTSysDirValue reg(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
    ASSERT_TRUE(reg.Ok());
    ASSERT_TRUE(BFQuickTime::Available());
    // Taken after Available has loaded the library, since Loaded only binds to a module that is
    // already there.
    FakeQTML qt = Loaded();
    ASSERT_NE(nullptr, qt.lib);

    // NewHandle and HandleState are asked of the fake directly and do not show up among the six
    // recorded calls below.
    Handle h = qt.NewHandle("cover", 5);
    ASSERT_NE(nullptr, h);
    BFQuickTime::HLock(h);
    long locks = 0;
    bool disposed = true;
    ASSERT_TRUE(qt.HandleState(h, &locks, &disposed));
    EXPECT_EQ(1, locks);
    EXPECT_EQ(5, BFQuickTime::GetHandleSize(h));
    EXPECT_EQ(0, memcmp(*h, "cover", 5));
    BFQuickTime::HUnlock(h);
    BFQuickTime::DisposeHandle(h);
    // The fake still answers for a handle after its disposal, which lets the test see both that
    // the lock was undone and that the handle was disposed of.
    ASSERT_TRUE(qt.HandleState(h, &locks, &disposed));
    EXPECT_EQ(0, locks);
    EXPECT_TRUE(disposed);
    EXPECT_EQ(0, qt.LiveHandles());

    BFQuickTime::MacSetPort((GrafPtr)0x4321);
    qt.SetLocalOrigin(10, 20);
    // With the origin at h 10 and v 20, v becomes 120 - 20 = 100 and h becomes 110 - 10 = 100.
    // Mixed-up axes would give 110 and 90.
    Point p = { 120, 110 };   // v, h
    EXPECT_TRUE(BFQuickTime::GlobalToLocal(&p));
    EXPECT_EQ(100, p.v);
    EXPECT_EQ(100, p.h);

    // Null handles never reach the library.
    BFQuickTime::HLock(nullptr);
    BFQuickTime::HUnlock(nullptr);
    EXPECT_EQ(0, BFQuickTime::GetHandleSize(nullptr));
    BFQuickTime::DisposeHandle(nullptr);

    // The list covers everything since Loaded reset the fake. Six entries in this order also prove
    // that the four calls with a null handle were stopped in the layer.
    auto calls = qt.Calls();
    const long want[] = { kFQT_HLock, kFQT_GetHandleSize, kFQT_HUnlock, kFQT_DisposeHandle, kFQT_MacSetPort,
                          kFQT_GlobalToLocal };
    ASSERT_EQ(6u, calls.size());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(want[i], calls[i].entry) << i;
    EXPECT_EQ(h, calls[0].handle);
    EXPECT_EQ((void*)0x4321, calls[4].port);
}

// The outcome of the first call is kept until Release.
TEST_F(QuickTime, LoadedOnceUntilReleased)
{
    // A failed lookup is an outcome too: it is kept, so the registration made next changes nothing
    // until Release.
    EXPECT_FALSE(BFQuickTime::Available());
    {
        QTSysDirValue reg(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
        EXPECT_FALSE(BFQuickTime::Available());
        BFQuickTime::Release();
        EXPECT_TRUE(BFQuickTime::Available());
    }
    // The registration is gone by now, but the library is loaded and no new lookup is made.
    EXPECT_TRUE(BFQuickTime::Available());
    // Release unloads the library and forgets the outcome, so the next call looks again and finds
    // no entry.
    BFQuickTime::Release();
    EXPECT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts"));
    EXPECT_FALSE(BFQuickTime::Available());
}

}  // namespace
