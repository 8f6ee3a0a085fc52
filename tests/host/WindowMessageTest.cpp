// Window messages of the output window turned into engine messages: keys, arrows,
// mouse clicks with focus and double-click handling, size, paint and close.
#include "HostFixture.h"

#include <string.h>

using namespace hosttest;

namespace {

// lParam of a key message: repeat count 1, the scan code in bits 16 to 23.
long KeyLParam(unsigned inScan)
{
    return (long)((inScan << 16) | 1);
}

// Hands messages straight to the host's OnWindowMessage, so a test sees both its result and its
// handled flag. A result of -1 with handled false leaves the message to others; 0 with handled
// true means it was consumed. What reached the engine is read from its recorded calls, counted
// from mMark, so a test that acts repeatedly moves mMark first.
class WindowMessages : public OutputWindowTest {
protected:
    long Send(unsigned inMsg, unsigned inWParam, long inLParam, int& outHandled)
    {
        // 77 is neither 0 nor 1, so a check for false or for exactly 1 fails if the host leaves
        // the flag alone.
        outHandled = 77;   // must be overwritten
        return mHost.OnWindowMessage(inMsg, inWParam, inLParam, outHandled);
    }

    // True when a message of that kind waits for the window (left in the queue).
    bool Waiting(HWND inWind, UINT inMsg)
    {
        MSG msg;
        return PeekMessageA(&msg, inWind, inMsg, inMsg, PM_NOREMOVE) != 0;
    }
};

TEST_F(WindowMessages, ArrowKeysBecomeJoystick)
{
    struct Case {
        unsigned vkey;
        long degrees;
    } cases[] = { { VK_LEFT, 180 }, { VK_UP, 90 }, { VK_RIGHT, 0 }, { VK_DOWN, 270 } };
    // WM_SYSCHAR is given the same virtual keys in wParam, and they must count as arrows there
    // too.
    for (UINT msg : { (UINT)WM_KEYDOWN, (UINT)WM_SYSCHAR }) {
        for (const Case& c : cases) {
            mMark = sEngine.CallCount();
            int handled;
            SetKeysDown({ VK_CONTROL });   // modifiers do not turn an arrow into a key
            // The scan code is that of the left arrow in all the cases, so the four directions can
            // only come from wParam.
            Send(msg, c.vkey, KeyLParam(0x4B), handled);
            auto cmds = NewCommands();
            ASSERT_EQ(1u, cmds.size());
            EXPECT_EQ(kJoys, cmds[0].message);
            EXPECT_EQ(0x810000, cmds[0].arg1);
            EXPECT_EQ(c.degrees, cmds[0].arg2) << c.vkey;
        }
    }
}

// "Key " argument 1: Control → key code from the scan code (0 for Shift/Control
// themselves); else Alt → wParam; else a waiting WM_CHAR, else 0.
TEST_F(WindowMessages, KeyArgumentsAndFlags)
{
    // Control is looked at before Alt: Alt+Control+A gives 0x41 from scan code 0x1E, with flags 2
    // + 4 = 6. WM_SYSCHAR adds the Alt bit by itself, so 'y' without Alt still has flags 2. The
    // Control rows need a keyboard layout with A and Q at scan codes 0x1E and 0x10.
    struct Case {
        const char* what;
        UINT msg;
        unsigned wParam;
        unsigned scan;
        std::initializer_list<int> down;
        int postedChar;   // WM_CHAR posted to the output window first, 0 = none
        long wantArg1;
        long wantFlags;
    } cases[] = {
        { "Control+A", WM_KEYDOWN, 'A', 0x1E, { VK_CONTROL }, 0, 0x41, 4 },
        { "Control alone", WM_KEYDOWN, VK_CONTROL, 0x1D, { VK_CONTROL }, 0, 0, 4 },
        { "Shift+Control alone", WM_KEYDOWN, VK_SHIFT, 0x2A, { VK_CONTROL, VK_SHIFT }, 0, 0, 5 },
        { "Control+Shift+Q", WM_KEYDOWN, 'Q', 0x10, { VK_CONTROL, VK_SHIFT }, 0, 0x51, 5 },
        { "Alt+Control+A", WM_KEYDOWN, 'A', 0x1E, { VK_CONTROL, VK_MENU }, 0, 0x41, 6 },
        { "Alt+x on WM_SYSCHAR", WM_SYSCHAR, 'x', 0x2D, { VK_MENU }, 0, 'x', 2 },
        { "WM_SYSCHAR without Alt", WM_SYSCHAR, 'y', 0x15, {}, 0, 'y', 2 },
        { "Shift+Alt+x", WM_SYSCHAR, 'X', 0x2D, { VK_MENU, VK_SHIFT }, 0, 'X', 3 },
        { "plain a, char waiting", WM_KEYDOWN, 'A', 0x1E, {}, 'a', 'a', 0 },
        { "Shift+a, char waiting", WM_KEYDOWN, 'A', 0x1E, { VK_SHIFT }, 'A', 'A', 1 },
        { "plain a, nothing waiting", WM_KEYDOWN, 'A', 0x1E, {}, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // The characters are only looked at, so each case leaves its own behind. Without this, the
        // last case would find the 'A' of the case before it and report 0x41 instead of 0.
        DrainQueue();
        mMark = sEngine.CallCount();
        SetKeysDown(c.down);
        if (c.postedChar != 0)
            PostMessageA(mWind, WM_CHAR, c.postedChar, KeyLParam(c.scan));
        int handled;
        long result = Send(c.msg, c.wParam, KeyLParam(c.scan), handled);
        auto cmds = NewCommands();
        ASSERT_EQ(1u, cmds.size()) << c.what;
        EXPECT_EQ(kKey, cmds[0].message) << c.what;
        EXPECT_EQ(c.wantArg1, cmds[0].arg1) << c.what;
        EXPECT_EQ(c.wantFlags, cmds[0].arg2) << c.what;
        EXPECT_EQ(-1, result) << c.what;
        EXPECT_FALSE(handled) << c.what;
        if (c.postedChar != 0) {
            EXPECT_TRUE(Waiting(mWind, WM_CHAR)) << c.what << ": the character is only looked at";
        }
    }
}

TEST_F(WindowMessages, CharacterForAnotherWindowIsNotTaken)
{
    // The character is in the queue but belongs to a different window. A search not limited to the
    // output window would find it and give 'z' instead of 0.
    HWND other = Window(500, 300);
    PostMessageA(other, WM_CHAR, 'z', KeyLParam(0x2C));
    int handled;
    Send(WM_KEYDOWN, 'Z', KeyLParam(0x2C), handled);
    auto cmds = NewCommands();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(0, cmds[0].arg1);
}

TEST_F(WindowMessages, ConsumedKeyIsHandled)
{
    // Consumed means any result but 0, so the negative -3 counts just as 1 does.
    struct Case {
        long engineResult;
        long wantResult;
        int wantHandled;
    } cases[] = { { 1, 0, true }, { -3, 0, true }, { 0, -1, false } };
    for (const Case& c : cases) {
        sEngine.SetCommandResult(c.engineResult);
        int handled;
        // An arrow and a letter go to the engine as different messages, and both must pass its
        // answer on in the same way.
        EXPECT_EQ(c.wantResult, Send(WM_KEYDOWN, VK_LEFT, KeyLParam(0x4B), handled));
        EXPECT_EQ(c.wantHandled, handled);
        EXPECT_EQ(c.wantResult, Send(WM_KEYDOWN, 'A', KeyLParam(0x1E), handled));
        EXPECT_EQ(c.wantHandled, handled);
    }
}

TEST_F(WindowMessages, MouseMessagesAndFlags)
{
    // The modifiers add to the button's own bit: right button up with Alt and Shift is 0x20 + 0x2
    // + 0x1 = 0x23.
    struct Case {
        UINT msg;
        std::initializer_list<int> down;
        long wantFlags;
    } cases[] = {
        { WM_LBUTTONDOWN, {}, 0x10 },
        { WM_LBUTTONDOWN, { VK_SHIFT }, 0x11 },
        { WM_LBUTTONDBLCLK, {}, 0x40 },
        { WM_LBUTTONDBLCLK, { VK_CONTROL }, 0x44 },
        { WM_RBUTTONUP, {}, 0x20 },
        { WM_RBUTTONUP, { VK_MENU, VK_SHIFT }, 0x23 },
    };
    const long lParam = (long)((57 << 16) | 123);   // y 57, x 123
    for (const Case& c : cases) {
        // The engine's answer may change only the result and the handled flag; the command sent is
        // the same for both.
        for (long engineResult : { 0L, 1L }) {
            mMark = sEngine.CallCount();
            sEngine.SetCommandResult(engineResult);
            SetKeysDown(c.down);
            int handled;
            // MK_LBUTTON has the value 1, the same as the Shift bit. A plain click must still give
            // 0x10, which shows that the flags don't come from wParam.
            long result = Send(c.msg, MK_LBUTTON, lParam, handled);
            auto cmds = NewCommands();
            ASSERT_EQ(1u, cmds.size());
            EXPECT_EQ(kMous, cmds[0].message);
            EXPECT_EQ(lParam, cmds[0].arg1);
            EXPECT_EQ(c.wantFlags, cmds[0].arg2) << std::hex << c.msg;
            EXPECT_EQ(engineResult ? 0 : -1, result);
            EXPECT_EQ(engineResult ? 1 : 0, handled);
        }
    }
}

// A click gives the output window the keyboard focus, unless the foreground window is
// the engine's own full-screen window (class name compared case-sensitively).
TEST_F(WindowMessages, ClickTakesFocusUnlessFullscreenWindowIsInFront)
{
    // The third name differs from the second only in case and must count as an ordinary window, so
    // the click takes the focus.
    struct Case {
        const char* frontClass;
        bool wantFocusOnOutput;
    } cases[] = {
        { "PolarOtherFront", true },
        { "BFFullscreenWindowClass", false },
        { "bffullscreenwindowclass", true },
    };
    // Shown without being activated, so that the window in front can hold the foreground.
    ShowWindow(mWind, SW_SHOWNA);
    for (const Case& c : cases) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = c.frontClass;
        ASSERT_NE(0, RegisterClassA(&wc)) << c.frontClass;
        HWND front = CreateWindowExA(0, c.frontClass, "front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100,
                                     200, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, front);
        SetForegroundWindow(front);
        SetFocus(front);
        // The foreground change may take a while to arrive, so messages are pumped until it does.
        // The asserts after it keep a case from running with some other window in front.
        PumpUntil([&] { return GetForegroundWindow() == front; });
        ASSERT_EQ(front, GetForegroundWindow()) << c.frontClass;
        ASSERT_EQ(front, GetFocus());

        int handled;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 0, handled);
        EXPECT_EQ(c.wantFocusOnOutput, GetFocus() == mWind) << c.frontClass;
        // Together with the check above, this shows that a refused focus stays on the front window
        // and has not gone to a third place.
        EXPECT_EQ(c.wantFocusOnOutput, GetFocus() != front) << c.frontClass;

        // The window must go before its class can be unregistered. The class must go before the
        // next case, because Windows ignores case in class names and the last two names would
        // clash.
        DestroyWindow(front);
        DrainQueue();
        UnregisterClassA(c.frontClass, GetModuleHandleA(nullptr));
    }
}

// After a double click one waiting mouse message of the output window is dropped;
// other messages and other windows' mouse messages stay.
TEST_F(WindowMessages, DoubleClickDropsOneWaitingMouseMessage)
{
    HWND other = Window(500, 300);
    // Two button-up messages wait for the output window. Only the double click takes one, leaving
    // 1; the other clicks leave both.
    struct Case {
        UINT msg;
        int wantUpsLeft;
    } cases[] = { { WM_LBUTTONDBLCLK, 1 }, { WM_LBUTTONDOWN, 2 }, { WM_RBUTTONUP, 2 } };
    for (const Case& c : cases) {
        DrainQueue();
        // The lParam values 1, 2 and 3 mark the button-up messages, so the test can tell which one
        // was taken.
        PostMessageA(mWind, WM_KEYUP, 'A', 0);
        PostMessageA(mWind, WM_LBUTTONUP, 0, 1);
        PostMessageA(mWind, WM_LBUTTONUP, 0, 2);
        PostMessageA(other, WM_LBUTTONUP, 0, 3);
        int handled;
        Send(c.msg, MK_LBUTTON, 0, handled);

        int ownUps = 0;
        // No marker is negative, so -1 stands for nothing seen yet.
        long firstParam = -1;
        MSG msg;
        while (PeekMessageA(&msg, mWind, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
            if (firstParam < 0)
                firstParam = (long)msg.lParam;
            ++ownUps;
        }
        EXPECT_EQ(c.wantUpsLeft, ownUps) << std::hex << c.msg;
        // With one message left it must be number 2, as number 1 was at the front; with both left,
        // number 1 comes first.
        EXPECT_EQ(c.wantUpsLeft == 1 ? 2 : 1, firstParam) << "the first waiting one goes";
        EXPECT_TRUE(PeekMessageA(&msg, other, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
        EXPECT_TRUE(PeekMessageA(&msg, mWind, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    }
}

// Only WM_MOUSEMOVE to WM_MBUTTONDBLCLK count as the mouse message a double click
// leaves behind; wheel and extra-button messages queued before it stay.
TEST_F(WindowMessages, DoubleClickDropsOnlyButtonAndMoveMessages)
{
    // These values lie just above WM_MBUTTONDBLCLK, 0x209. A bound set one too high would take the
    // wheel message, 0x20A, which is queued first.
    const UINT kWheel = 0x20A, kXDown = 0x20B, kXDblClk = 0x20D, kHWheel = 0x20E;
    struct Case {
        const char* what;
        UINT queued[2];
        // Entry i tells whether queued[i] survives. In the last case both messages are in range,
        // but only the first goes.
        bool wantLeft[2];
    } cases[] = {
        { "wheel stays, middle double click goes", { kWheel, WM_MBUTTONDBLCLK }, { true, false } },
        { "horizontal wheel stays, move goes", { kHWheel, WM_MOUSEMOVE }, { true, false } },
        { "extra buttons stay", { kXDown, kXDblClk }, { true, true } },
        { "the first of two in range goes", { WM_MOUSEMOVE, WM_RBUTTONDOWN }, { false, true } },
    };
    for (const Case& c : cases) {
        DrainQueue();
        for (int i = 0; i < 2; ++i)
            PostMessageA(mWind, c.queued[i], 0, 100 + i);
        int handled;
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 0, handled);
        for (int i = 0; i < 2; ++i) {
            MSG msg;
            bool left = false;
            // Windows can add a WM_MOUSEMOVE of its own, so finding one of that kind isn't enough.
            // All of them are read, and only the one marked 100 + i counts.
            while (PeekMessageA(&msg, mWind, c.queued[i], c.queued[i], PM_REMOVE))
                left = left || msg.lParam == 100 + i;
            EXPECT_EQ(c.wantLeft[i], left) << c.what << ": message 0x" << std::hex << c.queued[i];
        }
    }
}

TEST_F(WindowMessages, SizeHandsTheWindowOverAgain)
{
    mHost.SetOutputWind(mWind, 0x1000);
    mHost.mFullscreen = true;   // as a subclass may have recorded
    // Taken after the setup, so that the call read below is the one made for WM_SIZE.
    mMark = sEngine.CallCount();
    int handled;
    EXPECT_EQ(-1, Send(WM_SIZE, SIZE_RESTORED, MAKELONG(200, 100), handled));
    EXPECT_FALSE(handled);
    REC_Call call;
    ASSERT_TRUE(sEngine.GetCall(mMark, &call));
    EXPECT_EQ(kREC_SetPort, call.entry);
    EXPECT_EQ((void*)mWind, call.port);
    // 0x1000 from the setup, 0x400 for full screen and 0x4 make 0x1404. The 0x4 goes with this
    // call only: the host's recorded flags are 0x1400.
    EXPECT_EQ(0x1404u, call.flags);
    EXPECT_EQ(0x1400u, mHost.mOutputFlags);   // the full-screen bit is now recorded too

    mHost.StopOutput();
    mMark = sEngine.CallCount();
    EXPECT_EQ(-1, Send(WM_SIZE, SIZE_RESTORED, MAKELONG(200, 100), handled));
    EXPECT_EQ(mMark, sEngine.CallCount());   // no window: nothing
}

TEST_F(WindowMessages, PaintAndEraseValidateAndRefresh)
{
    ShowWindow(mWind, SW_SHOWNA);   // hidden windows have no update region
    // Both messages must do the same: clear the update region and ask the engine for one refresh.
    for (UINT msg : { (UINT)WM_PAINT, (UINT)WM_ERASEBKGND }) {
        mMark = sEngine.CallCount();
        InvalidateRect(mWind, nullptr, FALSE);
        RECT dirty;
        ASSERT_TRUE(GetUpdateRect(mWind, &dirty, FALSE));
        int handled;
        // No engine result is set here, which for a key means not handled. Paint and erase are
        // handled whatever the engine answers.
        EXPECT_EQ(0, Send(msg, 0, 0, handled));
        EXPECT_TRUE(handled);
        // Windows keeps producing WM_PAINT while an update region remains, so claiming the message
        // without validating would repeat it endlessly.
        EXPECT_FALSE(GetUpdateRect(mWind, &dirty, FALSE));
        auto cmds = NewCommands();
        ASSERT_EQ(1u, cmds.size());
        EXPECT_EQ(kRefr, cmds[0].message);
    }
}

TEST_F(WindowMessages, CloseStopsOutputAndDestroysWindow)
{
    int handled;
    // The host acts on the close but still reports it as not handled.
    EXPECT_EQ(-1, Send(WM_CLOSE, 0, 0, handled));
    EXPECT_FALSE(handled);
    EXPECT_FALSE(IsWindow(mWind));
    EXPECT_EQ(nullptr, mHost.mOutputWind);
    REC_Call call;
    ASSERT_TRUE(sEngine.GetCall(mMark, &call));
    // The first call recorded after the mark must be the one that stops output.
    EXPECT_EQ(kREC_StopOutput, call.entry);
    // Closing gives up the window, not the engine instance.
    EXPECT_NE(nullptr, mHost.mInstance);

    // Without an output window nothing is destroyed.
    HWND other = Window(500, 300);
    EXPECT_EQ(-1, Send(WM_CLOSE, 0, 0, handled));
    EXPECT_TRUE(IsWindow(other));
}

TEST_F(WindowMessages, OtherMessagesAreNotHandled)
{
    // With this result, a message that was passed to the engine by mistake would also come back as
    // handled.
    sEngine.SetCommandResult(1);
    // These include the other halves of clicks: the left button acts when pressed and the right
    // when released, so WM_LBUTTONUP and WM_RBUTTONDOWN must do nothing.
    for (UINT msg : { (UINT)WM_KEYUP, (UINT)WM_CHAR, (UINT)WM_MOUSEMOVE, (UINT)WM_LBUTTONUP,
                      (UINT)WM_RBUTTONDOWN, (UINT)WM_TIMER }) {
        int handled;
        EXPECT_EQ(-1, Send(msg, 'A', 0, handled));
        EXPECT_FALSE(handled);
    }
    // The mark is not moved in the loop, so this one check covers all six messages.
    EXPECT_TRUE(NewCommands().empty());
}

}  // namespace
