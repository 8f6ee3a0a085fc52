// Toolbox-style events turned into engine messages: keys, arrows, the double-click
// rule in ticks, and mouse positions converted by the media library or, without it,
// by the window's own screen position.
#include "HostFixture.h"

#include "BFQuickTime.h"
#include "FakeQTML.h"

using namespace hosttest;

namespace {

// The position is passed as h then v and stored by field name, so the layout of the point type
// does not matter. Tests that ignore time or place leave them at 0.
EventRecord Event(unsigned short inWhat, unsigned long inMessage, unsigned short inModifiers,
                  unsigned long inWhen = 0, short inH = 0, short inV = 0)
{
    EventRecord ev = {};
    ev.what = inWhat;
    ev.message = inMessage;
    ev.modifiers = inModifiers;
    ev.when = inWhen;
    ev.where.h = inH;
    ev.where.v = inV;
    return ev;
}

// Every test starts with no media library in use, whatever an earlier one loaded. The test without
// the library asserts this, and the one with it registers the fake first.
class HandleEvents : public OutputWindowTest {
protected:
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        QTSysDirValue::RemoveAll();
        BFQuickTime::Release();
    }
    void TearDown() override
    {
        // The library is let go while the output window still exists; the base TearDown then
        // releases the instance and destroys the window.
        BFQuickTime::Release();
        OutputWindowTest::TearDown();
    }
};

TEST_F(HandleEvents, KeysAndArrows)
{
    // With Control or Option held, arg1 is the key code instead of the character: 0x0803 gives
    // 0x08, while 0x0C71 with Command gives 'q'. For keys arg2 adds up Shift 1, Option 2, Control
    // 4 and Command 8, so all four make 15. Arrows send an angle in degrees in arg2 instead, so
    // Control with the down arrow still gives 270.
    struct Case {
        const char* what;
        unsigned short kind;
        unsigned long message;   // key code << 8 | character
        unsigned short modifiers;
        long wantMsg;
        long wantArg1;
        long wantArg2;
    } cases[] = {
        { "plain a", keyDown, 0x0061, 0, kKey, 'a', 0 },
        { "auto-repeat a", autoKey, 0x0061, 0, kKey, 'a', 0 },
        { "shift A", keyDown, 0x0041, shiftKey, kKey, 'A', 1 },
        { "command q", keyDown, 0x0C71, cmdKey, kKey, 'q', 8 },
        { "control gives key code", keyDown, 0x0001, controlKey, kKey, 0x00, 4 },
        { "control c gives key code", keyDown, 0x0803, controlKey, kKey, 0x08, 4 },
        { "option gives key code", keyDown, 0x22E5, optionKey, kKey, 0x22, 2 },
        { "every modifier", keyDown, 0x2E6D, cmdKey | shiftKey | controlKey | optionKey, kKey, 0x2E, 15 },
        { "left", keyDown, 0x7B1C, 0, kJoys, 0x810000, 180 },
        { "right", keyDown, 0x7C1D, 0, kJoys, 0x810000, 0 },
        { "up", autoKey, 0x7E1E, 0, kJoys, 0x810000, 90 },
        { "down with control", keyDown, 0x7D1F, controlKey, kJoys, 0x810000, 270 },
        { "high bytes ignored", keyDown, 0xFFFF0062, 0, kKey, 'b', 0 },
    };
    for (const Case& c : cases) {
        // HandleEvent's answer follows the engine's result, but the message goes out once in both
        // cases.
        for (long engineResult : { 0L, 1L }) {
            mMark = sEngine.CallCount();
            sEngine.SetCommandResult(engineResult);
            EventRecord ev = Event(c.kind, c.message, c.modifiers);
            EXPECT_EQ(engineResult != 0, mHost.HandleEvent(ev)) << c.what;
            auto cmds = NewCommands();
            ASSERT_EQ(1u, cmds.size()) << c.what;
            EXPECT_EQ(c.wantMsg, cmds[0].message) << c.what;
            EXPECT_EQ(c.wantArg1, cmds[0].arg1) << c.what;
            EXPECT_EQ(c.wantArg2, cmds[0].arg2) << c.what;
        }
    }
}

TEST_F(HandleEvents, UpdateRefreshesOtherKindsIgnored)
{
    // A non-zero engine result would make a key event return true; an update returns false
    // regardless.
    sEngine.SetCommandResult(1);
    EventRecord update = Event(updateEvt, 0, 0);
    EXPECT_FALSE(mHost.HandleEvent(update));
    auto cmds = NewCommands();
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(kRefr, cmds[0].message);

    mMark = sEngine.CallCount();
    for (unsigned short kind : { (unsigned short)nullEvent, (unsigned short)mouseUp, (unsigned short)keyUp,
                                 (unsigned short)8 }) {
        EventRecord ev = Event(kind, 0x61, 0, 5000);
        EXPECT_FALSE(mHost.HandleEvent(ev)) << kind;
    }
    EXPECT_TRUE(NewCommands().empty());
}

TEST_F(HandleEvents, NoInstanceNoMessage)
{
    // The mark is taken after the release, so calls made by the release itself are not counted.
    mHost.ReleaseInstance();
    mMark = sEngine.CallCount();
    BFVisualHost::sLastMouseDownTime = 123;
    for (unsigned short kind : { (unsigned short)keyDown, (unsigned short)mouseDown, (unsigned short)updateEvt }) {
        EventRecord ev = Event(kind, 0x61, 0, 1000);
        EXPECT_FALSE(mHost.HandleEvent(ev));
    }
    EXPECT_EQ(mMark, sEngine.CallCount());
    // A mouse-down without an instance must not record its time either: the event's 1000 would
    // have replaced 123.
    EXPECT_EQ(123u, BFVisualHost::sLastMouseDownTime);
}

// Mouse-downs less than 35 ticks after the previous one (unsigned difference) are
// double clicks; otherwise Control makes a right click.
TEST_F(HandleEvents, DoubleClickRuleInTicks)
{
    // The flags combine the click kind, 0x10 single, 0x20 right or 0x40 double, with the same
    // modifier bits as keys. Control gives 0x24 on a lone click but 0x44 on a double one, so the
    // double click wins over the right click.
    struct Step {
        unsigned long when;
        unsigned short modifiers;
        long wantFlags;
    };
    // Each step is compared with the one just before it, even if that was a double click: 1034 -
    // 1000 = 34 is double, 1069 - 1034 = 35 is single. In the wrap case 0x10 - 0xFFFFFFF0 is 32 in
    // unsigned arithmetic, so the click still counts as double.
    struct Case {
        const char* what;
        unsigned long start;   // sLastMouseDownTime before the first step
        Step steps[3];
    } cases[] = {
        { "34 then 35 ticks", 0, { { 1000, 0, 0x10 }, { 1034, 0, 0x40 }, { 1069, 0, 0x10 } } },
        { "control", 0, { { 1000, controlKey, 0x24 }, { 1034, controlKey, 0x44 }, { 1069, controlKey, 0x24 } } },
        { "shift and command", 0, { { 500, shiftKey, 0x11 }, { 501, cmdKey, 0x48 }, { 900, optionKey, 0x12 } } },
        { "tick counter wraps", 0xFFFFFFF0, { { 0x10, 0, 0x40 }, { 0x32, 0, 0x40 }, { 0x55, 0, 0x10 } } },
        { "same tick", 0, { { 7000, 0, 0x10 }, { 7000, 0, 0x40 }, { 7000, controlKey, 0x44 } } },
    };
    for (const Case& c : cases) {
        // The time is static and outlives each case, so it has to be seeded here.
        BFVisualHost::sLastMouseDownTime = c.start;
        for (const Step& s : c.steps) {
            mMark = sEngine.CallCount();
            EventRecord ev = Event(mouseDown, 0, s.modifiers, s.when, 300, 250);
            mHost.HandleEvent(ev);
            auto cmds = NewCommands();
            ASSERT_EQ(1u, cmds.size()) << c.what;
            EXPECT_EQ(kMous, cmds[0].message);
            EXPECT_EQ(s.wantFlags, cmds[0].arg2) << c.what << " at " << s.when;
            EXPECT_EQ(s.when, BFVisualHost::sLastMouseDownTime);
        }
    }
}

// Without the media library the window's screen position converts the point.
TEST_F(HandleEvents, MousePositionWithoutMediaLibrary)
{
    ASSERT_FALSE(BFQuickTime::Available());
    POINT origin = { 0, 0 };
    ClientToScreen(mWind, &origin);
    struct Case {
        short h, v;
    } cases[] = { { 250, 190 }, { (short)(origin.x + 10), (short)(origin.y + 20) }, { 0, 0 } };
    // All clicks share one tick, so later ones count as double clicks; only the position in arg1
    // is checked.
    for (const Case& c : cases) {
        mMark = sEngine.CallCount();
        EventRecord ev = Event(mouseDown, 0, 0, 100000, c.h, c.v);
        mHost.HandleEvent(ev);
        auto cmds = NewCommands();
        ASSERT_EQ(1u, cmds.size());
        long h = c.h - origin.x;
        long v = c.v - origin.y;
        // The vertical part fills the high 16 bits and the horizontal part the low 16, so h 10, v
        // 20 gives 0x0014000A. Without the mask a negative h would spread its sign bits over v.
        long want = (long)(((unsigned long)(v & 0xFFFF) << 16) | (unsigned long)(h & 0xFFFF));
        EXPECT_EQ(want, cmds[0].arg1) << c.h << "," << c.v << " origin " << origin.x << "," << origin.y;
    }
}

// With the media library the point goes through its port and GlobalToLocal; the fake
// subtracts the origin a case sets.
TEST_F(HandleEvents, MousePositionThroughMediaLibrary)
{
    // The registry value must exist before Available is asked, since it leads to the fake
    // library's folder.
    QTSysDirValue reg(HKEY_CURRENT_USER, FakeQTML::FolderOf(FAKE_QTML_DLL));
    ASSERT_TRUE(reg.Ok());
    ASSERT_TRUE(BFQuickTime::Available());
    FakeQTML qt;
    // GetModuleHandleW finds only a module already loaded, so this has to follow the Available
    // check.
    ASSERT_TRUE(qt.BindModule(GetModuleHandleW(L"QuickTime.qts")));

    // The first case gives h 300 - 100 = 200 and v 200 - 50 = 150.
    struct Case {
        const char* what;
        short originH, originV;
        short h, v;
        long want;
    } cases[] = {
        { "local point", 100, 50, 300, 200, (150L << 16) | 200L },
        { "negative halves keep their 16-bit form", 400, 300, 300, 200, (long)0xFF9CFF9C },   // v -100, h -100
    };
    unsigned long when = 100000;
    for (const Case& c : cases) {
        qt.Reset();
        qt.SetLocalOrigin(c.originH, c.originV);
        mMark = sEngine.CallCount();
        // Steps of 100000 ticks keep every click clear of the double-click limit.
        EventRecord ev = Event(mouseDown, 0, 0, when += 100000, c.h, c.v);
        mHost.HandleEvent(ev);
        auto cmds = NewCommands();
        ASSERT_EQ(1u, cmds.size()) << c.what;
        EXPECT_EQ(c.want, cmds[0].arg1) << c.what;
        EXPECT_EQ(c.h, ev.where.h) << c.what << ": the event itself is left alone";
        EXPECT_EQ(c.v, ev.where.v) << c.what;

        // GlobalToLocal converts for the current port, so the window's port is set first.
        // Afterwards the port is set to null, so the window does not stay current.
        auto calls = qt.Calls();
        ASSERT_EQ(3u, calls.size()) << c.what;
        EXPECT_EQ(kFQT_MacSetPort, calls[0].entry);
        EXPECT_EQ((void*)mWind, calls[0].port);
        EXPECT_EQ(kFQT_GlobalToLocal, calls[1].entry);
        EXPECT_EQ(c.h, calls[1].in.h);
        EXPECT_EQ(c.v, calls[1].in.v);
        EXPECT_EQ(kFQT_MacSetPort, calls[2].entry);
        EXPECT_EQ(nullptr, calls[2].port);
    }
}

}  // namespace
