// Consecutive pages of memory, each with the protection asked for, released with the
// object: where a test puts records the host must find usable or refuse.
#pragma once

#include <windows.h>

#include <initializer_list>

class TestPages {
public:
    explicit TestPages(std::initializer_list<DWORD> inProtections);
    ~TestPages();
    TestPages(const TestPages&) = delete;
    TestPages& operator=(const TestPages&) = delete;

    bool Ok() const { return mOk; }
    char* Page(int inIndex) const { return mBase + inIndex * (size_t)mPageSize; }
    unsigned long PageSize() const { return mPageSize; }

private:
    char*         mBase;
    unsigned long mPageSize;
    bool          mOk;
};
