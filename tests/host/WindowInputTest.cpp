// The translation both hosts share: a key or click message with its flags becomes one
// engine message by the rule the player chooses, and a double click's leftover is
// dropped within the player's own bound of mouse messages.
#include "HostFixture.h"

#include "BFRedrawTimer.h"
#include "BFWindowInput.h"

using namespace hosttest;

namespace {

// Calls the input translation directly, with no host object between: flags from a message and the
// keys held, a key or click into an engine message, the mouse message a double click leaves
// queued, and the redraw timer's period. Each test walks a table of cases, so a new rule is mostly
// a new row.
class WindowInput : public HostTest {};

TEST_F(WindowInput, MessageFlagsAddTheModifiersToTheMessagesOwn)
{
    // The bits add up from two sources: Shift 0x1, Alt 0x2 and Control 0x4 from the keyboard, the
    // rest from the message. A double click with Control gives 0x40 | 0x4 = 0x44, and WM_SYSCHAR
    // brings the Alt bit with no key held.
    const struct { UINT msg; std::initializer_list<int> keys; long want; } cases[] = {
        {WM_KEYDOWN, {}, 0},
        {WM_KEYDOWN, {VK_SHIFT, VK_CONTROL, VK_MENU}, 0x1 | 0x4 | 0x2},
        {WM_SYSCHAR, {}, 0x2},
        {WM_LBUTTONDOWN, {VK_SHIFT}, 0x10 | 0x1},
        {WM_LBUTTONDBLCLK, {VK_CONTROL}, 0x40 | 0x4},
        {WM_RBUTTONUP, {}, 0x20},
        {WM_PAINT, {VK_SHIFT}, 0},   // no flags of its own: the keyboard is not asked
        {WM_MOUSEMOVE, {VK_CONTROL}, 0},
    };
    for (const auto& c : cases) {
        SetKeysDown(c.keys);
        EXPECT_EQ(c.want, BFMessageFlags(c.msg)) << std::hex << c.msg;
    }
}

TEST_F(WindowInput, KeysBecomeJoysOrKeyByThePlayersRule)
{
    HWND wind = Window();
    const long kCtrl = 0x4, kAlt = 0x2;
    // Arrows win over modifiers, and Control wins over a waiting character under both rules. The
    // rules part on a plain key: with 'z' queued, key 'Z' gives 'z' when waiting characters count
    // and 'Z' when mapped.
    const struct {
        const char*   what;
        WPARAM        vkey;
        unsigned      scan;
        long          flags;
        BFKeyCharRule rule;
        bool          charWaits;   // a WM_CHAR 'z' waits for the window
        long          wantMsg;
        long          wantArg1;
        long          wantArg2;
    } cases[] = {
        {"left", VK_LEFT, 0x4B, kCtrl, kBFKeyChar_Waiting, false, kJoys, 0x810000, 180},
        {"up", VK_UP, 0x48, 0, kBFKeyChar_Mapped, false, kJoys, 0x810000, 90},
        {"right", VK_RIGHT, 0x4D, kAlt, kBFKeyChar_Mapped, false, kJoys, 0x810000, 0},
        {"down", VK_DOWN, 0x50, 0, kBFKeyChar_Waiting, false, kJoys, 0x810000, 270},
        {"Control+A", 'A', 0x1E, kCtrl, kBFKeyChar_Waiting, true, kKey, 0x41, kCtrl},
        {"Control+A mapped", 'A', 0x1E, kCtrl, kBFKeyChar_Mapped, false, kKey, 0x41, kCtrl},
        {"Control alone", VK_CONTROL, 0x1D, kCtrl, kBFKeyChar_Mapped, false, kKey, 0, kCtrl},
        {"Shift with Control", VK_SHIFT, 0x2A, kCtrl, kBFKeyChar_Waiting, false, kKey, 0, kCtrl},
        {"Alt+Q gives its code", 'Q', 0x10, kAlt, kBFKeyChar_Waiting, true, kKey, 'Q', kAlt},
        {"a waiting character", 'Z', 0x2C, 0, kBFKeyChar_Waiting, true, kKey, 'z', 0},
        {"no waiting character", 'Z', 0x2C, 0x1, kBFKeyChar_Waiting, false, kKey, 0, 0x1},
        {"mapped, whatever waits", 'Z', 0x2C, 0, kBFKeyChar_Mapped, true, kKey, 'Z', 0},
        {"mapped with Alt", 'Z', 0x2C, kAlt, kBFKeyChar_Mapped, false, kKey, 'Z', kAlt},
    };
    for (const auto& c : cases) {
        DrainQueue();
        if (c.charWaits) {
            ASSERT_TRUE(PostMessageA(wind, WM_CHAR, 'z', 0));
        }
        // Scan code 0x1E becomes 0x1E0001: the code above bit 16, a repeat count of 1 below.
        LPARAM lParam = (LPARAM)((c.scan << 16) | 1);
        BFEngineMessage m = BFKeyMessage(c.vkey, lParam, c.flags, c.rule, wind);
        EXPECT_EQ(c.wantMsg, m.mMessage) << c.what;
        EXPECT_EQ(c.wantArg1, m.mArg1) << c.what;
        EXPECT_EQ(c.wantArg2, m.mArg2) << c.what;
        MSG left;
        // Removing the character here both proves that the translation left it queued and clears
        // it away.
        EXPECT_EQ(c.charWaits, PeekMessageA(&left, wind, WM_CHAR, WM_CHAR, PM_REMOVE) != 0)
            << c.what << ": the character stays queued";
    }

    BFEngineMessage click = BFMouseMessage(MAKELPARAM(30, 40), 0x10);
    EXPECT_EQ(kMous, click.mMessage);
    EXPECT_EQ((40 << 16) | 30, click.mArg1);
    EXPECT_EQ(0x10, click.mArg2);
}

// The first queued mouse message up to the bound goes; later ones, messages past the
// bound and other messages stay.
TEST_F(WindowInput, DoubleClickLeftoverWithinThePlayersBound)
{
    HWND wind = Window();
    // The bound is inclusive. WM_MOUSEWHEEL is 0x20A, so bound 0x209 skips the wheel at the front
    // and takes WM_LBUTTONUP, while 0x20A takes the wheel. A wantGone of 0 means that nothing
    // goes.
    const struct { UINT last; UINT queued[3]; UINT wantGone; } cases[] = {
        {0x209, {WM_MOUSEWHEEL, WM_LBUTTONUP, WM_MOUSEMOVE}, WM_LBUTTONUP},
        {0x20A, {WM_MOUSEWHEEL, WM_LBUTTONUP, WM_MOUSEMOVE}, WM_MOUSEWHEEL},
        {0x209, {WM_USER, WM_MOUSEWHEEL, WM_KEYDOWN}, 0},
    };
    for (const auto& c : cases) {
        DrainQueue();
        for (UINT msg : c.queued)
            ASSERT_TRUE(PostMessageA(wind, msg, 0, 0));
        BFDropClickLeftover(wind, c.last);
        std::vector<UINT> left;
        MSG msg;
        while (PeekMessageA(&msg, wind, 0, 0, PM_REMOVE))
            left.push_back(msg.message);
        std::vector<UINT> want;
        // Filtering by value drops one entry at most, because the three messages of a case differ.
        for (UINT queued : c.queued)
            if (queued != c.wantGone)
                want.push_back(queued);
        EXPECT_EQ(want, left) << "bound " << std::hex << c.last;
    }
    BFDropClickLeftover(nullptr, 0x20A);   // no window: nothing to drop, nothing taken
}

TEST_F(WindowInput, TimerPeriodIsTheDelayPlusSlackWithinWhatATimerTakes)
{
    // The sum is clamped, not the delay: -1 + 5 gives 4, but -7 + 6 gives 0. The largest delay
    // plus 6 would overflow a 32-bit long, so the limit must hold before a plain addition does.
    const struct { long delay, slack; UINT want; } cases[] = {
        {-1, 5, 4}, {20, 5, 25}, {40, 6, 46}, {0, 0, 0}, {-7, 6, 0},
        {-2147483647 - 1, 6, 0}, {2147483647, 6, USER_TIMER_MAXIMUM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, BFRedrawTimer::Period(c.delay, c.slack)) << c.delay << " + " << c.slack;
}

}  // namespace
