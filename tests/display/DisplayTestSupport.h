// Shared pieces of the display tests: a fixture that restores the platform table and
// forgets the multi-monitor lookup around every test, stand-ins for USER32 lookups,
// and a real pop-up window placed at a chosen screen rectangle.
#pragma once

#include <windows.h>
#include <string.h>

#include <gtest/gtest.h>

#include "BFDisplayCalls.h"
#include "BFMultiMon.h"

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = gBFDisplayCalls;
        g_fMultiMonInitDone = false;
        sHiddenName = nullptr;
        sLookups = 0;
    }
    void TearDown() override
    {
        gBFDisplayCalls = mSaved;
        g_fMultiMonInitDone = false;
    }

    // USER32 as it is, except that the function sHiddenName does not exist.
    static FARPROC WINAPI LookUpHiding(HMODULE inModule, LPCSTR inName)
    {
        sLookups++;
        if (sHiddenName && strcmp(inName, sHiddenName) == 0)
            return nullptr;
        return ::GetProcAddress(inModule, inName);
    }

    // Makes the next lookup see a USER32 without the given function.
    void HideFunction(const char* inName)
    {
        sHiddenName = inName;
        gBFDisplayCalls.mGetProcAddress = LookUpHiding;
        g_fMultiMonInitDone = false;
    }

    static inline const char* sHiddenName = nullptr;
    static inline int sLookups = 0;
    BFDisplayCalls mSaved;
};

// A borderless pop-up whose window rectangle is exactly the one asked for.
class TestWindow {
public:
    TestWindow(long inLeft, long inTop, long inRight, long inBottom)
    {
        mWind = CreateWindowExA(0, "STATIC", "display test", WS_POPUP, inLeft, inTop,
                                inRight - inLeft, inBottom - inTop, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~TestWindow()
    {
        if (mWind)
            DestroyWindow(mWind);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Get() const { return mWind; }

    // A handle that once named a window and no longer does.
    static HWND Dead()
    {
        HWND w = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        DestroyWindow(w);
        return w;
    }

private:
    HWND mWind;
};

inline HMONITOR PrimaryMonitor()
{
    POINT origin = {0, 0};
    return MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
}

inline long AsDisplayID(HMONITOR inMonitor)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(inMonitor));
}
