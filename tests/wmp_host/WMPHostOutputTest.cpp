// Window output driven by real redraw timers (the 8-entry table, timer 100 + slot,
// re-armed at the engine's delay + 6 ms), hand-overs after resizes, windowless output
// and the timer procedure's guards.
#include "WMPHostFixture.h"

#include <string.h>

using namespace wmptest;

namespace {

class WMPHostOutput : public WMPHostTest {};

// Exposes the timer procedure, so a test can run a tick the way the timer would.
class TickableHost : public WMPVisualHost {
public:
    static void Fire(HWND inWind, UINT_PTR inID) { RedrawTimerProc(inWind, WM_TIMER, inID, 0); }
};

std::vector<TimerCall> Arms()
{
    std::vector<TimerCall> out;
    for (const TimerCall& t : TimerCalls())
        if (t.arm)
            out.push_back(t);
    return out;
}

TEST_F(WMPHostOutput, FirstWindowCreatesTheInstanceAndTimer100)
{
    const long delays[] = { 40 };
    sEngine.SetFrameDelays(delays, 1);
    WMPVisualHost& host = NewHost();
    HWND w = Window(300, 200);
    host.SetOutputWindow(w);
    ASSERT_NE(nullptr, Fields(host).mInstance);
    EXPECT_EQ(w, Fields(host).mOutputWind);
    EXPECT_EQ(0, Fields(host).mTimerSlot);
    EXPECT_EQ(&host, WMPVisualHost::sTimerTable[0]);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_TRUE(TimerCalls()[0].arm);
    EXPECT_EQ(w, TimerCalls()[0].wind);
    EXPECT_EQ(100u, TimerCalls()[0].id);
    EXPECT_EQ(0u, TimerCalls()[0].period);
    int mark = sEngine.CallCount();

    // Two real ticks: the first hands the window over and asks for a full redraw.
    ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Render).size() >= 2; }));
    auto calls = CallsFrom(mark);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(kREC_SetPort, calls[0].entry);
    EXPECT_EQ((void*)w, calls[0].port);
    EXPECT_FALSE(calls[0].hasRect);
    EXPECT_EQ(0x4u, calls[0].flags);
    EXPECT_EQ(kREC_Command, calls[1].entry);
    EXPECT_EQ(kRefr, calls[1].message);
    EXPECT_EQ(0, calls[1].arg1);
    EXPECT_EQ(0, calls[1].arg2);
    EXPECT_EQ(kREC_Render, calls[2].entry);
    EXPECT_EQ(1u, calls[2].flags);
    EXPECT_EQ(kREC_Render, calls[3].entry);   // nothing changed: no hand-over, no redraw request
    EXPECT_EQ(1u, sEngine.Calls(kREC_SetPort).size());
    EXPECT_EQ(0, Fields(host).mOutRect.left);
    EXPECT_EQ(0, Fields(host).mOutRect.top);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, Fields(host).mOutRect.right);
    EXPECT_EQ(client.bottom, Fields(host).mOutRect.bottom);
    EXPECT_FALSE(Fields(host).mOutputChanged);
    EXPECT_FALSE(Fields(host).mRefreshPending);

    // Every tick re-arms the same timer at the engine's 40 ms plus 6.
    auto arms = Arms();
    ASSERT_GE(arms.size(), 3u);
    for (size_t i = 1; i < arms.size(); ++i) {
        EXPECT_EQ(w, arms[i].wind);
        EXPECT_EQ(100u, arms[i].id);
        EXPECT_EQ(46u, arms[i].period);
    }
    EXPECT_EQ(40, Fields(host).mFrameDelay);
    host.SetOutputWindow(nullptr);
}

TEST_F(WMPHostOutput, HostsTakeTheFirstFreeEntry)
{
    WMPVisualHost& a = NewHost();
    WMPVisualHost& b = NewHost();
    HWND wa = Window(), wb = Window();
    a.SetOutputWindow(wa);
    b.SetOutputWindow(wb);
    EXPECT_EQ(0, Fields(a).mTimerSlot);
    EXPECT_EQ(1, Fields(b).mTimerSlot);
    EXPECT_EQ(&b, WMPVisualHost::sTimerTable[1]);
    ASSERT_EQ(2u, TimerCalls().size());
    EXPECT_EQ(wb, TimerCalls()[1].wind);
    EXPECT_EQ(101u, TimerCalls()[1].id);
    EXPECT_TRUE(TimerCalls()[1].ok);

    // Window to device context: the timer and its entry go ...
    HDC dc = GetDC(wa);
    TimerCalls().clear();
    a.RenderToDC(BFRect{ 0, 0, 64, 48 }, dc);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_EQ(wa, TimerCalls()[0].wind);
    EXPECT_EQ(100u, TimerCalls()[0].id);
    EXPECT_TRUE(TimerCalls()[0].ok);
    EXPECT_EQ(nullptr, WMPVisualHost::sTimerTable[0]);
    EXPECT_EQ(-1, Fields(a).mTimerSlot);
    EXPECT_EQ(nullptr, Fields(a).mOutputWind);
    EXPECT_EQ(dc, Fields(a).mOutputDC);

    // ... and back to a window, which takes the first free entry again.
    HWND wc = Window();
    a.SetOutputWindow(wc);
    EXPECT_EQ(0, Fields(a).mTimerSlot);
    EXPECT_EQ(&a, WMPVisualHost::sTimerTable[0]);
    EXPECT_EQ(nullptr, Fields(a).mOutputDC);
    ASSERT_EQ(2u, TimerCalls().size());
    EXPECT_TRUE(TimerCalls()[1].arm);
    EXPECT_EQ(wc, TimerCalls()[1].wind);
    EXPECT_EQ(100u, TimerCalls()[1].id);
    ReleaseDC(wa, dc);

    // A third host while both are taken gets entry 2; a freed entry 0 goes to the next.
    WMPVisualHost& c = NewHost();
    c.SetOutputWindow(Window());
    EXPECT_EQ(2, Fields(c).mTimerSlot);
    a.SetOutputWindow(nullptr);
    WMPVisualHost& d = NewHost();
    d.SetOutputWindow(Window());
    EXPECT_EQ(0, Fields(d).mTimerSlot);
    DeleteHosts();
}

TEST_F(WMPHostOutput, FullTableRunsWithoutTimer)
{
    WMPVisualHost& host = NewHost();
    WMPVisualHost* others[kWMPNumTimerSlots];
    for (int i = 0; i < kWMPNumTimerSlots; ++i) {
        others[i] = reinterpret_cast<WMPVisualHost*>(0x1000 + i);   // never dereferenced: no timers behind them
        WMPVisualHost::sTimerTable[i] = others[i];
    }
    HWND w = Window();
    host.SetOutputWindow(w);
    EXPECT_NE(nullptr, Fields(host).mInstance);
    EXPECT_EQ(-1, Fields(host).mTimerSlot);
    EXPECT_TRUE(Arms().empty());

    // The instance still draws into a device context.
    HDC dc = GetDC(w);
    host.RenderToDC(BFRect{ 0, 0, 10, 10 }, dc);
    EXPECT_EQ(1u, sEngine.Calls(kREC_Render).size());
    ReleaseDC(w, dc);
    for (int i = 0; i < kWMPNumTimerSlots; ++i) {
        EXPECT_EQ(others[i], WMPVisualHost::sTimerTable[i]);
        WMPVisualHost::sTimerTable[i] = nullptr;
    }
}

TEST_F(WMPHostOutput, ResizedWindowIsHandedOverBeforeTheNextFrame)
{
    WMPVisualHost& host = NewHost();
    HWND w = Window(300, 200);
    host.SetOutputWindow(w);
    KillTimer(w, 100);   // ticks are run by hand here
    host.RedrawTick();
    EXPECT_EQ(1u, sEngine.Calls(kREC_SetPort).size());

    int mark = sEngine.CallCount();
    host.RedrawTick();
    auto same = CallsFrom(mark);
    ASSERT_EQ(1u, same.size());
    EXPECT_EQ(kREC_Render, same[0].entry);

    struct Case {
        int w, h;
        bool fullscreen;
        unsigned long wantFlags;
    } cases[] = {
        { 400, 250, false, 0x4 },
        { 500, 300, true, 0x404 },
        { 500, 300, true, 0 },   // no change: no hand-over
        { 320, 240, false, 0x4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SetWindowPos(w, nullptr, 0, 0, c.w, c.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Fields(host).mFullscreen = c.fullscreen;
        mark = sEngine.CallCount();
        host.RedrawTick();
        auto calls = CallsFrom(mark);
        if (c.wantFlags == 0) {
            ASSERT_EQ(1u, calls.size());
            EXPECT_EQ(kREC_Render, calls[0].entry);
            continue;
        }
        ASSERT_EQ(2u, calls.size());
        EXPECT_EQ(kREC_SetPort, calls[0].entry);
        EXPECT_EQ((void*)w, calls[0].port);
        EXPECT_FALSE(calls[0].hasRect);
        EXPECT_EQ(c.wantFlags, calls[0].flags);
        EXPECT_EQ(kREC_Render, calls[1].entry);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, Fields(host).mOutRect.right);
        EXPECT_EQ(client.bottom, Fields(host).mOutRect.bottom);
    }

    // A new window is handed over even when its size is the same.
    HWND w2 = Window(320, 240);
    Fields(host).mFullscreen = true;
    host.SetOutputWindow(w2);
    KillTimer(w2, 100);
    mark = sEngine.CallCount();
    host.RedrawTick();
    auto calls = CallsFrom(mark, kREC_SetPort);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((void*)w2, calls[0].port);
    EXPECT_EQ(0x404u, calls[0].flags);
    host.SetOutputWindow(nullptr);
}

TEST_F(WMPHostOutput, WindowThatIsGoneIsDropped)
{
    const long delays[] = { 25 };
    sEngine.SetFrameDelays(delays, 1);
    WMPVisualHost& host = NewHost();
    HWND w = MakeWindow();
    host.SetOutputWindow(w);
    DestroyWindow(w);
    int mark = sEngine.CallCount();
    TimerCalls().clear();

    // The tick as the timer would run it: the window is dropped and the timer not re-armed.
    TickableHost::Fire(w, 100);
    auto calls = CallsFrom(mark);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(kREC_StopOutput, calls[0].entry);
    EXPECT_EQ(kRefr, calls[1].message);   // the first frame's full redraw
    EXPECT_EQ(kREC_Render, calls[2].entry);
    EXPECT_EQ(nullptr, Fields(host).mOutputWind);
    EXPECT_EQ(-1, Fields(host).mTimerSlot);
    EXPECT_EQ(nullptr, WMPVisualHost::sTimerTable[0]);
    EXPECT_EQ(25, Fields(host).mFrameDelay);
    EXPECT_TRUE(Arms().empty());
}

TEST_F(WMPHostOutput, TimerProcedureRunsOnlyTheHostOfItsEntry)
{
    WMPVisualHost& host = NewHost();
    HWND w = Window();
    host.SetOutputWindow(w);
    int mark = sEngine.CallCount();
    TimerCalls().clear();

    // An entry nobody holds: no frame, and the stray timer is killed.
    SetTimer(w, 103, 1000, nullptr);
    TickableHost::Fire(w, 103);
    EXPECT_TRUE(CallsFrom(mark).empty());
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_EQ(103u, TimerCalls()[0].id);
    EXPECT_TRUE(TimerCalls()[0].ok);

    // Identifiers outside the table are not ours.
    TimerCalls().clear();
    TickableHost::Fire(w, 99);
    TickableHost::Fire(w, 108);
    EXPECT_TRUE(CallsFrom(mark).empty());
    EXPECT_TRUE(TimerCalls().empty());

    // A timer of the host's entry on a window it no longer draws into: the frame is
    // drawn, but that window gets no timer back.
    HWND old = Window();
    TickableHost::Fire(old, 100);
    EXPECT_EQ(1u, CallsFrom(mark, kREC_Render).size());
    EXPECT_TRUE(Arms().empty());

    // Its own window: re-armed.
    TickableHost::Fire(w, 100);
    ASSERT_EQ(1u, Arms().size());
    EXPECT_EQ(w, Arms()[0].wind);
    EXPECT_EQ(100u, Arms()[0].id);
    host.SetOutputWindow(nullptr);
}

// A host whose memory is kept and filled with a pattern when it is deleted, so that any
// write into it afterwards shows.
class PoisonedHost : public WMPVisualHost {
public:
    static void operator delete(void* inPtr, size_t inSize)
    {
        memset(inPtr, 0xDD, inSize);
        sGrave = static_cast<unsigned char*>(inPtr);
        sGraveSize = inSize;
    }
    static bool GraveUntouched()
    {
        for (size_t i = 0; i < sGraveSize; ++i)
            if (sGrave[i] != 0xDD)
                return false;
        return sGrave != nullptr;
    }
    static void Bury() { ::operator delete(sGrave); sGrave = nullptr; }

    static unsigned char* sGrave;
    static size_t sGraveSize;
};
unsigned char* PoisonedHost::sGrave = nullptr;
size_t PoisonedHost::sGraveSize = 0;

// The player's window deletes the host when it hears from it: the engine's "FSHt"
// brings it to the foreground from inside the frame.
WMPVisualHost* sVictim;
int sPlayerMessages;
LRESULT CALLBACK DeletingPlayerProc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
{
    if (sVictim != nullptr && inMsg != WM_GETICON) {
        ++sPlayerMessages;
        WMPVisualHost* host = sVictim;
        sVictim = nullptr;
        if (WMPVisualHost::sCurrentHost == host)
            WMPVisualHost::sCurrentHost = nullptr;
        delete host;
    }
    return DefWindowProcA(inWind, inMsg, inW, inL);
}

TEST_F(WMPHostOutput, HostDeletedDuringItsTickIsLeftAlone)
{
    struct Case {
        const char* what;
        long during;   // the entry point whose call-back deletes the host
    } cases[] = {
        { "during the frame", kREC_Render },
        { "during the hand-over", kREC_SetPort },
        { "during the redraw request", kREC_Command },
        { "while the window that is gone is dropped", kREC_StopOutput },
    };
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DeletingPlayerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WMPlayerApp";
    ASSERT_NE(0, RegisterClassA(&wc));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sEngine.Reset();
        HWND player = CreateWindowExA(0, "WMPlayerApp", "player", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, player);
        REC_Script script = {};
        script.duringEntry = c.during;
        script.code = kFSHt;
        script.argKind = kREC_ArgValue;
        script.arg1 = 1;
        WMPVisualHost* host = new PoisonedHost();
        HWND w = Window();
        host->SetOutputWindow(w);
        sEngine.AddScript(&script);   // after the instance's track record
        TimerCalls().clear();

        if (c.during == kREC_StopOutput)
            DestroyWindow(w);
        sVictim = host;
        sPlayerMessages = 0;
        TickableHost::Fire(w, 100);
        ASSERT_GT(sPlayerMessages, 0) << "the player window heard nothing";
        EXPECT_EQ(nullptr, sVictim);
        EXPECT_TRUE(PoisonedHost::GraveUntouched()) << "the tick wrote into the deleted host";
        EXPECT_EQ(nullptr, WMPVisualHost::sTimerTable[0]);
        EXPECT_TRUE(Arms().empty());
        EXPECT_EQ(0, sEngine.LiveInstances());
        PoisonedHost::Bury();
        DestroyWindow(player);
    }
    UnregisterClassA("WMPlayerApp", GetModuleHandleA(nullptr));
}

TEST_F(WMPHostOutput, DeviceContextOutput)
{
    WMPVisualHost& host = NewHost();
    HWND w = Window();
    HDC dc1 = GetDC(w);
    HDC dc2 = CreateCompatibleDC(dc1);

    // A null device context makes no instance.
    host.RenderToDC(BFRect{ 0, 0, 10, 10 }, nullptr);
    EXPECT_EQ(nullptr, Fields(host).mInstance);
    EXPECT_EQ(0, sEngine.CallCount());

    struct Step {
        HDC dc;
        BFRect rect;
        bool wantDraw;
        BFRect wantRect;   // the rectangle handed to the engine
    } steps[] = {
        { dc1, { 0, 0, 200, 100 }, true, { 0, 0, 200, 100 } },
        { dc1, { 0, 0, 200, 100 }, false, {} },                    // same again: drawn once
        { dc1, { 10, 20, 210, 120 }, true, { 0, 0, 200, 100 } },   // same size at 0,0 kept
        { dc1, { 10, 20, 210, 120 }, true, { 0, 0, 200, 100 } },   // differs from the kept one
        { dc1, { 0, 0, 300, 100 }, true, { 0, 0, 300, 100 } },     // another size
        { dc2, { 0, 0, 300, 100 }, true, { 0, 0, 300, 100 } },     // another device context
        { dc2, { 5, 5, 105, 105 }, true, { 5, 5, 105, 105 } },
        { dc2, { 0, 0, 100, 100 }, true, { 0, 0, 100, 100 } },     // the kept one is not at 0,0
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        int mark = sEngine.CallCount();
        host.RenderToDC(s.rect, s.dc);
        ASSERT_NE(nullptr, Fields(host).mInstance);
        auto calls = CallsFrom(mark, 0);
        std::vector<REC_Call> ports, renders;
        for (const REC_Call& c : calls) {
            if (c.entry == kREC_SetPort)
                ports.push_back(c);
            if (c.entry == kREC_Render)
                renders.push_back(c);
        }
        if (!s.wantDraw) {
            EXPECT_TRUE(ports.empty());
            EXPECT_TRUE(renders.empty());
            continue;
        }
        ASSERT_EQ(1u, ports.size());
        ASSERT_EQ(1u, renders.size());
        EXPECT_EQ((void*)s.dc, ports[0].port);
        ASSERT_TRUE(ports[0].hasRect);
        EXPECT_EQ(s.wantRect.left, ports[0].rect.left);
        EXPECT_EQ(s.wantRect.top, ports[0].rect.top);
        EXPECT_EQ(s.wantRect.right, ports[0].rect.right);
        EXPECT_EQ(s.wantRect.bottom, ports[0].rect.bottom);
        EXPECT_EQ(0x9008u, ports[0].flags);
        EXPECT_EQ(1u, renders[0].flags);
        EXPECT_EQ(s.dc, Fields(host).mOutputDC);
    }
    EXPECT_TRUE(TimerCalls().empty());

    // From window output: the timer is stopped, the engine told, then the DC handed over.
    // No device context was set, so a rectangle of the size of the last one, elsewhere,
    // is taken as it is.
    host.SetOutputWindow(w);
    ASSERT_EQ(0, Fields(host).mOutRect.left);
    ASSERT_EQ(100, Fields(host).mOutRect.right - Fields(host).mOutRect.left);
    ASSERT_EQ(100, Fields(host).mOutRect.bottom - Fields(host).mOutRect.top);
    int mark = sEngine.CallCount();
    TimerCalls().clear();
    host.RenderToDC(BFRect{ 5, 5, 105, 105 }, dc1);
    auto calls = CallsFrom(mark);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(kREC_StopOutput, calls[0].entry);
    EXPECT_EQ(kREC_SetPort, calls[1].entry);
    EXPECT_EQ((void*)dc1, calls[1].port);
    ASSERT_TRUE(calls[1].hasRect);
    EXPECT_EQ(5, calls[1].rect.left);
    EXPECT_EQ(5, calls[1].rect.top);
    EXPECT_EQ(105, calls[1].rect.right);
    EXPECT_EQ(105, calls[1].rect.bottom);
    EXPECT_EQ(kREC_Render, calls.back().entry);
    ASSERT_EQ(1u, TimerCalls().size());
    EXPECT_FALSE(TimerCalls()[0].arm);
    EXPECT_TRUE(TimerCalls()[0].ok);

    DeleteHosts();
    DeleteDC(dc2);
    ReleaseDC(w, dc1);
}

}  // namespace
