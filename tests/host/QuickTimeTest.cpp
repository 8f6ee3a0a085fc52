// The media-library layer: found through QTSysDir, loaded on the first call, every
// call harmless when the library is absent.
#include "HostFixture.h"

#include "BFQuickTime.h"
#include "FakeQTML.h"

using namespace hosttest;

namespace {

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
    char block[4] = { 1, 2, 3, 4 };
    Ptr master = block;
    Handle h = &master;
    EXPECT_FALSE(BFQuickTime::Available());
    BFQuickTime::HLock(h);
    BFQuickTime::HUnlock(h);
    EXPECT_EQ(0, BFQuickTime::GetHandleSize(h));
    BFQuickTime::DisposeHandle(h);
    BFQuickTime::MacSetPort((GrafPtr)0x1234);
    Point p = { 7, 9 };
    EXPECT_FALSE(BFQuickTime::GlobalToLocal(&p));
    EXPECT_EQ(7, p.v);
    EXPECT_EQ(9, p.h);
    EXPECT_EQ(block, master);
    EXPECT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts"));
}

TEST_F(QuickTime, FolderWithoutLibraryIsAbsent)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    QTSysDirValue reg(HKEY_CURRENT_USER, temp);
    ASSERT_TRUE(reg.Ok());
    EXPECT_FALSE(BFQuickTime::Available());
    EXPECT_EQ(0, BFQuickTime::GetHandleSize(nullptr));
}

TEST_F(QuickTime, FoundThroughEitherRegistration)
{
    const std::wstring folder = FakeQTML::FolderOf(FAKE_QTML_DLL);
    struct Case {
        const char* what;
        HKEY root;
        std::wstring dir;
    } cases[] = {
        { "machine", HKEY_LOCAL_MACHINE, folder },
        { "machine, trailing separator", HKEY_LOCAL_MACHINE, folder + L"\\" },
        { "user", HKEY_CURRENT_USER, folder },
    };
    for (const Case& c : cases) {
        BFQuickTime::Release();
        ASSERT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts")) << c.what;
        QTSysDirValue reg(c.root, c.dir);
        ASSERT_TRUE(reg.Ok()) << c.what;
        EXPECT_TRUE(BFQuickTime::Available()) << c.what;
        EXPECT_NE(nullptr, GetModuleHandleW(L"QuickTime.qts")) << c.what;
    }
}

// A machine entry that names no library does not hide the user's.
TEST_F(QuickTime, UserEntryUsedWhenMachineEntryFails)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    QTSysDirValue machine(HKEY_LOCAL_MACHINE, temp);
    QTSysDirValue user(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
    ASSERT_TRUE(machine.Ok() && user.Ok());
    EXPECT_TRUE(BFQuickTime::Available());
}

TEST_F(QuickTime, CallsReachTheLibrary)
{
    QTSysDirValue reg(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
    ASSERT_TRUE(reg.Ok());
    ASSERT_TRUE(BFQuickTime::Available());
    FakeQTML qt = Loaded();
    ASSERT_NE(nullptr, qt.lib);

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
    ASSERT_TRUE(qt.HandleState(h, &locks, &disposed));
    EXPECT_EQ(0, locks);
    EXPECT_TRUE(disposed);
    EXPECT_EQ(0, qt.LiveHandles());

    BFQuickTime::MacSetPort((GrafPtr)0x4321);
    qt.SetLocalOrigin(10, 20);
    Point p = { 120, 110 };   // v, h
    EXPECT_TRUE(BFQuickTime::GlobalToLocal(&p));
    EXPECT_EQ(100, p.v);
    EXPECT_EQ(100, p.h);

    // Null handles never reach the library.
    BFQuickTime::HLock(nullptr);
    BFQuickTime::HUnlock(nullptr);
    EXPECT_EQ(0, BFQuickTime::GetHandleSize(nullptr));
    BFQuickTime::DisposeHandle(nullptr);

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
    EXPECT_FALSE(BFQuickTime::Available());
    {
        QTSysDirValue reg(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
        EXPECT_FALSE(BFQuickTime::Available());
        BFQuickTime::Release();
        EXPECT_TRUE(BFQuickTime::Available());
    }
    EXPECT_TRUE(BFQuickTime::Available());
    BFQuickTime::Release();
    EXPECT_EQ(nullptr, GetModuleHandleW(L"QuickTime.qts"));
    EXPECT_FALSE(BFQuickTime::Available());
}

}  // namespace
