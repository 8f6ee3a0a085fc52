// BFMemoryProbe: what it answers for pages of each protection, and that inside a scope
// it asks the system once per region while never carrying an answer across scopes.
#include <gtest/gtest.h>

#include <windows.h>

#include "BFMemoryProbe.h"
#include "ImportPatch.h"

namespace {

SIZE_T (WINAPI* sRealQuery)(LPCVOID, PMEMORY_BASIC_INFORMATION, SIZE_T);
int sQueries;

SIZE_T WINAPI CountingQuery(LPCVOID inAddr, PMEMORY_BASIC_INFORMATION outInfo, SIZE_T inSize)
{
    ++sQueries;
    return sRealQuery(inAddr, outInfo, inSize);
}

// Three pages: read-write, read-only, no access.
class MemoryProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        mPage = info.dwPageSize;
        mBase = static_cast<char*>(VirtualAlloc(nullptr, 3 * mPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(mBase, nullptr);
        DWORD old;
        ASSERT_TRUE(VirtualProtect(mBase + mPage, mPage, PAGE_READONLY, &old));
        ASSERT_TRUE(VirtualProtect(mBase + 2 * mPage, mPage, PAGE_NOACCESS, &old));
        sQueries = 0;
        sRealQuery = reinterpret_cast<decltype(sRealQuery)>(
            FakeSwapImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualQuery", (void*)CountingQuery));
        ASSERT_NE(sRealQuery, nullptr);
    }
    void TearDown() override
    {
        if (sRealQuery != nullptr)
            FakeSwapImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualQuery", (void*)sRealQuery);
        VirtualFree(mBase, 0, MEM_RELEASE);
    }

    char* mBase = nullptr;
    unsigned long mPage = 0;
};

TEST_F(MemoryProbeTest, AnswersFollowEachPagesProtection)
{
    const struct {
        const char*   what;
        long          offsetPages;   // from the read-write page
        long          offsetBytes;
        unsigned long size;
        bool          read;
        bool          write;
    } cases[] = {
        {"inside the read-write page", 0, 16, 64, true, true},
        {"the read-only page", 1, 0, 64, true, false},
        {"the no-access page", 2, 0, 4, false, false},
        {"from read-write into read-only", 0, -8, 16, true, false},
        {"from read-only into no access", 1, -8, 16, false, false},
        {"nothing at all", 2, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        const char* at = mBase + c.offsetPages * (long)mPage + (c.offsetBytes < 0 ? (long)mPage : 0) + c.offsetBytes;
        EXPECT_EQ(BFMemoryProbe::CanRead(at, c.size), c.read) << c.what;
        EXPECT_EQ(BFMemoryProbe::CanWrite(at, c.size), c.write) << c.what;
    }
    EXPECT_FALSE(BFMemoryProbe::CanRead(nullptr, 4));
    EXPECT_FALSE(BFMemoryProbe::CanRead(reinterpret_cast<void*>(0xFFFFFFF0ul), 0x20));
}

TEST_F(MemoryProbeTest, InsideAScopeOneRegionIsAskedAboutOnce)
{
    {
        BFMemoryProbe::Scope scope;
        EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 44));
        EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase + 100, 1024));
        EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase + 2000, 512));
        EXPECT_EQ(sQueries, 1);
        // A question about another protection is asked anew.
        EXPECT_FALSE(BFMemoryProbe::CanWrite(mBase + mPage, 4));
        EXPECT_EQ(sQueries, 2);
    }
    sQueries = 0;
    EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 44));
    EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase + 100, 1024));
    EXPECT_EQ(sQueries, 2);
}

TEST_F(MemoryProbeTest, NoAnswerOutlivesAScopeOrSurvivesANestedOne)
{
    DWORD old;
    {
        BFMemoryProbe::Scope scope;
        EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 16));
    }
    ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_NOACCESS, &old));
    {
        BFMemoryProbe::Scope scope;
        EXPECT_FALSE(BFMemoryProbe::CanWrite(mBase, 16)) << "a new scope must ask again";
    }
    ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_READWRITE, &old));

    BFMemoryProbe::Scope outer;
    EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 16));
    {
        // A call-back from inside a call-back: the engine ran in between.
        BFMemoryProbe::Scope inner;
        ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_NOACCESS, &old));
        EXPECT_FALSE(BFMemoryProbe::CanWrite(mBase, 16)) << "the inner scope's start forgets";
        ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_READWRITE, &old));
        EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 16));
        ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_NOACCESS, &old));
    }
    EXPECT_FALSE(BFMemoryProbe::CanWrite(mBase, 16)) << "the inner scope's end forgets";
    ASSERT_TRUE(VirtualProtect(mBase, mPage, PAGE_READWRITE, &old));
}

}  // namespace
