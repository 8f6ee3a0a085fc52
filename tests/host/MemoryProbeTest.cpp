// BFMemoryProbe: what it answers for pages of each protection, that inside a scope it
// asks the system once per region while never carrying an answer across scopes, and
// that memory of the calling thread's own stack is answered without asking.
#include <gtest/gtest.h>

#include <windows.h>

#include "BFMemoryProbe.h"
#include "ImportPatch.h"
#include "TestPages.h"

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
        ASSERT_TRUE(mPages.Ok());
        mBase = mPages.Page(0);
        mPage = mPages.PageSize();
        sQueries = 0;
        sRealQuery = reinterpret_cast<decltype(sRealQuery)>(
            FakeSwapImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualQuery", (void*)CountingQuery));
        ASSERT_NE(sRealQuery, nullptr);
    }
    void TearDown() override
    {
        if (sRealQuery != nullptr)
            FakeSwapImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualQuery", (void*)sRealQuery);
    }

    TestPages mPages{PAGE_READWRITE, PAGE_READONLY, PAGE_NOACCESS};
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

// The calling thread's stack between its committed bottom and its base.
struct StackBounds {
    const char* bottom;
    const char* base;
};

StackBounds OwnStack()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"   // GCC 12 on the segment read of the block
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
#pragma GCC diagnostic pop
    return StackBounds{static_cast<const char*>(tib->StackLimit), static_cast<const char*>(tib->StackBase)};
}

// What the system says of the page at inAddr, asked past the counting.
bool SystemSaysWritable(const void* inAddr)
{
    MEMORY_BASIC_INFORMATION mbi;
    if (sRealQuery(inAddr, &mbi, sizeof(mbi)) == 0)
        return false;
    return mbi.State == MEM_COMMIT && (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
           (mbi.Protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

TEST_F(MemoryProbeTest, RecordsOnTheCallersStackNeedNoSystemCall)
{
    char record[64] = {};
    StackBounds stack = OwnStack();
    ASSERT_TRUE(record > stack.bottom && record + sizeof(record) <= stack.base) << "a local lies in the stack";

    EXPECT_TRUE(BFMemoryProbe::CanWrite(record, sizeof(record)));
    EXPECT_TRUE(BFMemoryProbe::CanRead(record, sizeof(record)));
    EXPECT_TRUE(BFMemoryProbe::CanWrite(stack.bottom, 16)) << "the committed bottom of the stack";
    EXPECT_TRUE(BFMemoryProbe::CanWrite(stack.base - 16, 16)) << "its last bytes";
    EXPECT_EQ(sQueries, 0);

    // Anything reaching past the stack, or outside it, is asked about, every time.
    EXPECT_EQ(BFMemoryProbe::CanWrite(stack.base - 8, 16), SystemSaysWritable(stack.base)) << "across the base";
    EXPECT_GE(sQueries, 1);
    sQueries = 0;
    EXPECT_EQ(BFMemoryProbe::CanWrite(stack.bottom - 16, 16), SystemSaysWritable(stack.bottom - 16))
        << "below the committed bottom";
    EXPECT_EQ(sQueries, 1);
    sQueries = 0;
    EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 16));
    EXPECT_TRUE(BFMemoryProbe::CanWrite(mBase, 16));
    EXPECT_EQ(sQueries, 2);
}

struct Shared {
    StackBounds stack;
    HANDLE ready;
    HANDLE done;
};

DWORD WINAPI ReportStack(LPVOID inShared)
{
    Shared* s = static_cast<Shared*>(inShared);
    s->stack = OwnStack();
    SetEvent(s->ready);
    WaitForSingleObject(s->done, INFINITE);
    return 0;
}

// Another thread's stack is not the caller's: it is asked about like any memory, and a
// part of it that is not committed is refused.
TEST_F(MemoryProbeTest, AnotherThreadsStackIsAskedAbout)
{
    Shared shared = {{nullptr, nullptr}, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_NE(shared.ready, nullptr);
    ASSERT_NE(shared.done, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, ReportStack, &shared, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(shared.ready, 20000), WAIT_OBJECT_0);

    EXPECT_TRUE(BFMemoryProbe::CanWrite(shared.stack.base - 16, 16));
    EXPECT_EQ(sQueries, 1);
    EXPECT_EQ(BFMemoryProbe::CanWrite(shared.stack.bottom - 1, 1), SystemSaysWritable(shared.stack.bottom - 1))
        << "below that stack's committed bottom";
    EXPECT_EQ(sQueries, 2);

    SetEvent(shared.done);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(shared.ready);
    CloseHandle(shared.done);
}

}  // namespace
