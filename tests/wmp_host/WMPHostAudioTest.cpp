// Audio intake and the engine's sound data (the 700 ms settle rule on a clock of ours,
// the six waveform windows, the spectrum bins), the other call-back requests, and the
// keyboard, mouse and paint messages of the player's window.
#include "WMPHostFixture.h"

#include <string.h>

#include "BFError.h"
#include "FakeClock.h"

using namespace wmptest;

namespace {

// A block whose bytes follow simple rules, so every entry can be worked out by hand.
TimedLevel Block()
{
    // Left samples run from 0 to 255 four times over and right ones stay at 100; the spectrum does
    // the same with 255 on the right. A position therefore shows in the value, though only modulo
    // 256.
    TimedLevel t;
    memset(&t, 0, sizeof(t));
    for (int i = 0; i < 1024; ++i) {
        t.waveform[0][i] = (unsigned char)(i % 256);
        t.waveform[1][i] = 100;
        t.frequency[0][i] = (unsigned char)(i % 256);
        t.frequency[1][i] = 255;
    }
    return t;
}
// What the host keeps of Block(): left + right - 254, and left + right.
long WaveOf(int i) { return (i % 256) + 100 - 254; }
long SpectrumOf(int i) { return (i % 256) + 255; }

// The engine's sound record, with arrays of our own and guard values behind them.
struct Sound {
    BF_GetSoundData_Params p;
    // Longer than the 1024 entries of a block, so that even after a full delivery the entry just
    // behind it exists and can be checked for its guard value.
    float wave[1100];
    float spectrum[1100];

    Sound(long inWaveCap, long inSpecCap, long inBins, long inFirst, float inScale = 1.0f)
    {
        memset(&p, 0, sizeof(p));
        for (float& f : wave)
            f = -777.0f;
        for (float& f : spectrum)
            f = -777.0f;
        p.waveformCapacity = inWaveCap;
        p.waveformScale = inScale;
        p.waveform = wave;
        p.spectrumCapacity = inSpecCap;
        p.binsPerValue = inBins;
        p.firstBin = inFirst;
        p.spectrum = spectrum;
        // Counts no delivery can give, so a count of 0 in a test means that the call wrote it.
        p.waveformCount = 0x5555;
        p.spectrumCount = 0x5555;
    }
};

long Ask(WMPVisualHost& inHost, Sound& ioSound)
{
    // The host travels as the first argument, as the static callback has no object of its own, and
    // the record's address as the request's first parameter. The return value is the host's error
    // code, 0 for success.
    return WMPVisualHost::WMPCallbackFcn(&inHost, kGetS, (intptr_t)&ioSound.p, 0);
}

// The clock is replaced after the base fixture is up and put back before it goes down. Time then
// moves only when a test moves it, so limits can be tested to the millisecond.
class WMPHostAudio : public WMPHostTest {
protected:
    void SetUp() override
    {
        WMPHostTest::SetUp();
        ASSERT_TRUE(FakeClock::Install(GetModuleHandleW(nullptr)));
        FakeClock::SetTick(5000000);
    }
    void TearDown() override
    {
        FakeClock::Uninstall();
        WMPHostTest::TearDown();
    }

    // A host that has been playing long enough and has Block() as its last audio.
    WMPVisualHost& SettledHost()
    {
        WMPVisualHost& host = NewHost();
        TimedLevel block = Block();
        // Two updates are needed: the first starts the wait, and only an update more than 700 ms
        // later marks the audio as settled. The second one also leaves the host at the first
        // waveform window.
        host.UpdateAudio(11, &block);
        FakeClock::Advance(701);
        host.UpdateAudio(11, &block);
        EXPECT_TRUE(Fields(host).mAudioSettled);
        return host;
    }
};

TEST_F(WMPHostAudio, BlockBecomesWaveAndSpectrum)
{
    WMPVisualHost& host = NewHost();
    TimedLevel block = Block();
    block.waveform[0][7] = 128;
    block.waveform[1][7] = 128;   // silence: 2
    block.frequency[0][9] = 255;  // both full scale: 510
    host.UpdateAudio(11, &block);
    EXPECT_EQ(11, Fields(host).mPlayState);
    EXPECT_TRUE(Fields(host).mPlaying);
    // No window has been used yet: the first request for sound data moves this on to 0, the whole
    // block.
    EXPECT_EQ(-1, Fields(host).mSubFrame);
    // Both ends of the block, both sides of the step from 255 back to 0, and one in between; 7 and
    // 9 are left out because they were changed above.
    for (int i : { 0, 1, 255, 256, 700, 1023 }) {
        EXPECT_EQ(WaveOf(i), Fields(host).mWave[i]) << i;
        EXPECT_EQ(SpectrumOf(i), Fields(host).mSpectrum[i]) << i;
    }
    EXPECT_EQ(-154, Fields(host).mWave[0]);
    EXPECT_EQ(2, Fields(host).mWave[7]);
    EXPECT_EQ(510, Fields(host).mSpectrum[9]);

    // Without levels, or while not playing, the buffers keep what they hold.
    Fields(host).mSubFrame = 3;
    host.UpdateAudio(11, nullptr);
    // A block of zeros would give -254 throughout if it were taken over, so the 2 still at index 7
    // shows that it was not.
    TimedLevel other;
    memset(&other, 0, sizeof(other));
    host.UpdateAudio(12, &other);
    EXPECT_EQ(12, Fields(host).mPlayState);
    EXPECT_FALSE(Fields(host).mPlaying);
    EXPECT_EQ(2, Fields(host).mWave[7]);
    EXPECT_EQ(3, Fields(host).mSubFrame);
}

TEST_F(WMPHostAudio, AudioWaitsUntilPlaybackHasRunFor700ms)
{
    WMPVisualHost& host = NewHost();
    TimedLevel block = Block();
    // The limit is passed only above 700 ms, and the wait counts from the start of playback. After
    // the pause, playback starts 100 ms later, and 700 ms on the audio is still not settled,
    // although 800 ms have gone by since the pause. The update without levels decides nothing; the
    // next one, at 750 ms, settles.
    struct Step {
        const char* what;
        long advance;   // ms on our clock before the step
        long state;
        bool levels;
        bool wantSettled;
    } steps[] = {
        { "playing starts", 0, 11, true, false },
        { "700 ms", 700, 11, true, false },
        { "701 ms", 1, 11, true, true },
        { "still playing", 5000, 11, true, true },
        { "a pause restarts the wait", 10, 12, true, false },
        { "playing again", 100, 11, true, false },
        { "700 ms after that", 700, 11, true, false },
        { "no levels: nothing decided", 50, 11, false, false },
        { "levels again, 750 ms in", 0, 11, true, true },
        { "stopped", 10, 10, true, false },
        { "playing once more", 10, 11, true, false },
        { "701 ms", 701, 11, true, true },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        FakeClock::Advance((unsigned long)s.advance);
        host.UpdateAudio(s.state, s.levels ? &block : nullptr);
        EXPECT_EQ(s.wantSettled, Fields(host).mAudioSettled);
        Sound sound(2000, 300, 4, 0);
        EXPECT_EQ(0, Ask(host, sound));
        if (s.wantSettled) {
            EXPECT_EQ(1024, sound.p.waveformCount);
            EXPECT_EQ(256, sound.p.spectrumCount);
        } else {
            // Waiting is no error: the request succeeds, both counts are 0 and the arrays are left
            // alone.
            EXPECT_EQ(0, sound.p.waveformCount);
            EXPECT_EQ(0, sound.p.spectrumCount);
            EXPECT_EQ(-777.0f, sound.wave[0]);
        }
    }
}

// Time can't be measured from a start later than the clock, so the host takes the present tick as
// the new start: 4000000 here, which makes 4000701 the first tick that settles.
TEST_F(WMPHostAudio, ClockThatGoesBackRestartsTheWait)
{
    WMPVisualHost& host = NewHost();
    TimedLevel block = Block();
    FakeClock::SetTick(9000000);
    host.UpdateAudio(11, &block);
    FakeClock::SetTick(4000000);   // back by more than an hour
    host.UpdateAudio(11, &block);
    EXPECT_FALSE(Fields(host).mAudioSettled);
    EXPECT_EQ(4000000u, Fields(host).mPlayStateTime);
    FakeClock::SetTick(4000701);
    host.UpdateAudio(11, &block);
    EXPECT_TRUE(Fields(host).mAudioSettled);
}

// The tick wraps; the start and the clock are compared as signed 32-bit values, so the
// wrap from 0xFFFFFFFF to 0 is a step forward and the one past 0x7FFFFFFF a step back.
TEST_F(WMPHostAudio, SettleRuleAcrossTheWrapOfTheTick)
{
    // Read as signed, 0xFFFFFF00 is -256; 512 ms later the clock stands at 256, so the difference
    // is a plain 512 and the start is kept. 0x7FFFFD00 plus 1024 is 0x80000100, a negative number,
    // so the clock seems to have gone back: the wait starts again there and ends 701 ms later, at
    // 1725.
    struct Case {
        const char* what;
        unsigned long start;
        unsigned long firstLook;    // ms after start: not settled yet
        unsigned long wantTime;     // mPlayStateTime after that look
        unsigned long settledAt;    // ms after start at which a look settles
    } cases[] = {
        { "through zero", 0xFFFFFF00u, 512, 0xFFFFFF00u, 701 },
        { "past the top of the signed range", 0x7FFFFD00u, 1024, 0x80000100u, 1024 + 701 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WMPVisualHost& host = NewHost();
        TimedLevel block = Block();
        FakeClock::SetTick(c.start);
        host.UpdateAudio(11, &block);
        FakeClock::SetTick(c.start + c.firstLook);
        host.UpdateAudio(11, &block);
        EXPECT_FALSE(Fields(host).mAudioSettled);
        EXPECT_EQ(c.wantTime, (unsigned long)Fields(host).mPlayStateTime);
        // Exactly 700 ms after the start that counts, the last moment that is still too early.
        FakeClock::SetTick(c.start + c.settledAt - 1);
        host.UpdateAudio(11, &block);
        EXPECT_FALSE(Fields(host).mAudioSettled);
        FakeClock::SetTick(c.start + c.settledAt);
        host.UpdateAudio(11, &block);
        EXPECT_TRUE(Fields(host).mAudioSettled);
        DeleteHosts();
    }
}

TEST_F(WMPHostAudio, WaveformWindowsWalkThroughTheBlock)
{
    WMPVisualHost& host = SettledHost();
    // Window k starts at k sixths of the block, rounded down, and runs to its end: for k = 1 that
    // is 1024 / 6 = 170, which leaves 1024 - 170 = 854 samples. After the sixth window the walk
    // begins again at 0.
    const long wantCount[] = { 1024, 854, 683, 512, 342, 171, 1024 };
    const long wantOffset[] = { 0, 170, 341, 512, 682, 853, 0 };
    // The scale asked for times a fixed 0.0027, rounded to float once as here, since the samples
    // are compared exactly. The first sample of the second window is WaveOf(170) = 16, delivered
    // as about 0.0216.
    const float factor = (float)(0.5 * 0.0027);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        Sound sound(2000, 0, 1, 0, 0.5f);
        EXPECT_EQ(0, Ask(host, sound));
        ASSERT_EQ(wantCount[k], sound.p.waveformCount);
        for (long j : { 0L, 1L, wantCount[k] - 1 })
            EXPECT_EQ((float)WaveOf(wantOffset[k] + j) * factor, sound.wave[j]) << j;
        EXPECT_EQ(-777.0f, sound.wave[wantCount[k]]);
        EXPECT_EQ(0, sound.p.spectrumCount);
    }

    // New audio starts again at the first window.
    Fields(host).mSubFrame = 2;
    TimedLevel block = Block();
    host.UpdateAudio(11, &block);
    Sound sound(2000, 0, 1, 0);
    Ask(host, sound);
    EXPECT_EQ(1024, sound.p.waveformCount);
    EXPECT_EQ(0, Fields(host).mSubFrame);
}

TEST_F(WMPHostAudio, WaveformCapacity)
{
    struct Case {
        long capacity;
        bool nullArray;
        long want;
    } cases[] = {
        { 10, false, 10 },
        { 0, false, 0 },
        { -5, false, 0 },       // a negative capacity counts as 0
        { 2000, true, 0 },      // no array: nothing delivered into it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        WMPVisualHost& host = SettledHost();
        Sound sound(c.capacity, 4, 1, 0);
        if (c.nullArray)
            sound.p.waveform = nullptr;
        EXPECT_EQ(0, Ask(host, sound));
        EXPECT_EQ(c.want, sound.p.waveformCount);
        // With a count of 0 this is the very first entry, so it also shows that nothing was
        // written from the start of the array.
        EXPECT_EQ(-777.0f, sound.wave[c.want]);
        EXPECT_EQ(4, sound.p.spectrumCount);   // the spectrum is delivered all the same
        DeleteHosts();
    }
}

TEST_F(WMPHostAudio, SpectrumBins)
{
    // The number of values is the bins from first to 1023 divided by bins, rounded up, but no more
    // than the capacity. From 1020 four bins are left, at three to a value two values; from 1000
    // there would be 24, and the capacity of 10 cuts that short.
    struct Case {
        long bins, first, capacity;
        long want;
    } cases[] = {
        { 4, 0, 300, 256 },
        { 1, 0, 1100, 1024 },
        { 1, 1000, 10, 10 },
        { 3, 1020, 10, 2 },      // 1020-1022, then 1023 alone
        { 4, 1024, 300, 0 },
        { 2, 1023, 5, 1 },
        { 0, 0, 10, 0 },         // fewer than one bin per value: nothing
        { -3, 0, 10, 0 },
        { 1, -1, 10, 0 },        // a negative first bin: nothing
        { 1, -1000, 10, 0 },
        { 1, 0, -4, 0 },         // a negative capacity counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bins << " " << c.first << " " << c.capacity);
        WMPVisualHost& host = SettledHost();
        Sound sound(0, c.capacity, c.bins, c.first);
        EXPECT_EQ(0, Ask(host, sound));
        ASSERT_EQ(c.want, sound.p.spectrumCount);
        EXPECT_EQ(-777.0f, sound.spectrum[c.want]);
        const float factor = c.bins > 0 ? (float)(0.2 / c.bins) : 0.0f;
        for (long v = 0; v < c.want; ++v) {
            long sum = 0;
            // The sum stops at the end of the block while the divisor stays bins. For { 3, 1020 }
            // the second value is bin 1023 alone, 510 * 0.2 / 3 = 34, and the first is (507 + 508
            // + 509) * 0.2 / 3 = 101.6.
            for (long b = c.first + v * c.bins; b < c.first + (v + 1) * c.bins && b < 1024; ++b)
                sum += SpectrumOf((int)b);
            EXPECT_EQ((float)sum * factor, sound.spectrum[v]) << v;
        }
        DeleteHosts();
    }

    // No array: nothing delivered into it.
    WMPVisualHost& host = SettledHost();
    Sound sound(8, 8, 1, 0);
    sound.p.spectrum = nullptr;
    EXPECT_EQ(0, Ask(host, sound));
    EXPECT_EQ(0, sound.p.spectrumCount);
    EXPECT_EQ(8, sound.p.waveformCount);
}

// Through the engine: sound data asked for during the frames of a real redraw timer.
TEST_F(WMPHostAudio, EngineGetsSoundDuringTimerFrames)
{
    sEngine.AskSoundEveryFrame(1024, 256, 4);
    const long delays[] = { 5 };
    sEngine.SetFrameDelays(delays, 1);

    WMPVisualHost& host = NewHost();
    HWND w = Window();
    // Timer frames come only while messages are pumped, so the audio below has settled before the
    // first of them asks for sound.
    host.SetOutputWindow(w);
    TimedLevel block = Block();
    host.UpdateAudio(11, &block);
    FakeClock::Advance(701);
    host.UpdateAudio(11, &block);
    ASSERT_TRUE(PumpUntil([] { return sEngine.Calls(kREC_Callback).size() >= 3; }));
    auto calls = sEngine.Calls(kREC_Callback);
    // No new audio comes in between, so three frames in a row get the first three windows of the
    // block. The spectrum has no such windows and stays at 256 values.
    const long want[] = { 1024, 854, 683 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kGetS, calls[i].message);
        EXPECT_EQ(0, calls[i].result);
        EXPECT_EQ(want[i], calls[i].after.sound.waveformCount);
        EXPECT_EQ(256, calls[i].after.sound.spectrumCount);
    }
    host.SetOutputWindow(nullptr);
}

TEST_F(WMPHostAudio, CallbackRequests)
{
    WMPVisualHost& host = StartedHost();
    Fields(host).mPlayState = 12;
    long state = 0;
    BFFullscreenRes res = { 800, 600, 32, 0 };
    BFImageRef image = {};
    struct Case {
        const char* what;
        long code;
        intptr_t arg1;
        long want;
    } cases[] = {
        { "play state", kPSta, (intptr_t)&state, 0 },
        { "play state without a place", kPSta, 0, kBFErrBadParam },
        { "cover art given back", kRArt, (intptr_t)&image, 0 },
        { "cover art when there is none", kGArt, (intptr_t)&image, kBFErrNoCoverArt },
        { "sound data without a record", kGetS, 0, kBFErrBadParam },
        { "full-screen preferences", kFSPr, (intptr_t)&res, kBFErrUnsupported },
        { "an unknown request", 0x58797A77, 0, kBFErrUnsupported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.want, WMPVisualHost::WMPCallbackFcn(&host, c.code, c.arg1, 77));
    }
    EXPECT_EQ(12, state);

    // As the engine calls it, from inside a frame.
    REC_Script script = {};
    // The test engine makes the play state request itself while it renders, so the host has to
    // cope with being called back inside RedrawTick.
    script.duringEntry = kREC_Render;
    script.code = kPSta;
    script.argKind = kREC_ArgPlayState;
    sEngine.AddScript(&script);
    host.RedrawTick();
    auto calls = sEngine.Calls(kREC_Callback);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0, calls[0].result);
    EXPECT_EQ(12, calls[0].after.playState);
}

// A top-level window of the player's own class, to receive Alt+Enter. It counts the
// times it is made the active window (which other test programs running at the same
// time cannot undo, as they could the foreground itself).
class PlayerWindow {
public:
    // Static because the window procedure has no object to reach; the test resets it before each
    // look.
    static int sActivations;
    static LRESULT CALLBACK Proc(HWND inWind, UINT inMsg, WPARAM inW, LPARAM inL)
    {
        if (inMsg == WM_ACTIVATE && LOWORD(inW) != WA_INACTIVE)
            ++sActivations;
        return DefWindowProcA(inWind, inMsg, inW, inL);
    }
    PlayerWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WMPlayerApp";
        RegisterClassA(&wc);
        mWind = CreateWindowExA(0, "WMPlayerApp", "player", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~PlayerWindow()
    {
        // The window has to go first: a class with a window still open cannot be unregistered.
        DestroyWindow(mWind);
        UnregisterClassA("WMPlayerApp", GetModuleHandleA(nullptr));
    }
    HWND Wind() const { return mWind; }

private:
    HWND mWind;
};
int PlayerWindow::sActivations;

TEST_F(WMPHostAudio, FullScreenRequestsBecomeAltEnter)
{
    WMPVisualHost& host = StartedHost();
    EXPECT_EQ(kBFErrUnknown, WMPVisualHost::WMPCallbackFcn(&host, kFSHt, 1, 0));   // no player window

    PlayerWindow player;
    ASSERT_NE(nullptr, player.Wind());
    HWND other = Window();
    // Keys are posted only when the wanted state, arg1, differs from mFullscreen. Alt+Enter is a
    // toggle, so posting it for a state already reached would undo it.
    struct Case {
        bool fullscreen;
        long arg1;
        bool wantPosted;
    } cases[] = {
        { false, 1, true },
        { false, 0, false },
        { true, 1, false },   // already full screen: nothing to do
        { true, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fullscreen << " " << c.arg1);
        Fields(host).mFullscreen = c.fullscreen;
        // Another window goes in front first, or the player might already be active and get no
        // WM_ACTIVATE.
        SetForegroundWindow(other);
        PlayerWindow::sActivations = 0;
        EXPECT_EQ(0, WMPVisualHost::WMPCallbackFcn(&host, kFSHt, c.arg1, 0));
        EXPECT_EQ(c.fullscreen, Fields(host).mFullscreen);   // the player's GoFullscreen sets it
        MSG msg;
        bool posted = PeekMessageA(&msg, player.Wind(), WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE) != 0;
        EXPECT_EQ(c.wantPosted, posted);
        // The player is brought to the front before it gets the keys.
        EXPECT_EQ(c.wantPosted, PlayerWindow::sActivations > 0);
        if (posted) {
            EXPECT_EQ((WPARAM)VK_RETURN, msg.wParam);
            EXPECT_EQ(0, msg.lParam);
        }
    }
}

TEST_F(WMPHostAudio, WindowMessagesWithoutInstanceAreLeftToThePlayer)
{
    WMPVisualHost& host = NewHost();
    // An odd value, to see that result is not written when the message is handed back with
    // S_FALSE.
    LRESULT result = 55;
    for (UINT msg : { WM_PAINT, WM_ERASEBKGND, WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK })
        EXPECT_EQ(S_FALSE, host.OnWindowMessage(msg, 'A', 0, &result)) << msg;
    EXPECT_EQ(55, result);
    EXPECT_EQ(0, sEngine.CallCount());
}

TEST_F(WMPHostAudio, PaintAndEraseAskForAFullRedraw)
{
    WMPVisualHost& host = StartedHost();
    // A nonzero answer to WM_ERASEBKGND tells Windows that the background is done, so no further
    // erasing is left for the paint.
    struct Case {
        UINT msg;
        LRESULT want;
    } cases[] = {
        { WM_PAINT, 0 },
        { WM_ERASEBKGND, -1 },
    };
    for (const Case& c : cases) {
        Fields(host).mRefreshPending = false;
        LRESULT result = 55;
        EXPECT_EQ(S_OK, host.OnWindowMessage(c.msg, 0, 0, &result));
        EXPECT_EQ(c.want, result);
        EXPECT_TRUE(Fields(host).mRefreshPending);
        EXPECT_EQ(S_OK, host.OnWindowMessage(c.msg, 0, 0, nullptr));

        int mark = sEngine.CallCount();
        host.RedrawTick();
        auto calls = CallsFrom(mark);
        // One refresh command, sent before the frame is drawn; the flag is then dropped so that it
        // is sent once per request and not in every frame.
        ASSERT_EQ(2u, calls.size());
        EXPECT_EQ(kRefr, calls[0].message);
        EXPECT_EQ(kREC_Render, calls[1].entry);
        EXPECT_FALSE(Fields(host).mRefreshPending);
    }
    EXPECT_EQ(S_FALSE, host.OnWindowMessage(WM_CHAR, 'a', 0, nullptr));
    EXPECT_EQ(S_FALSE, host.OnWindowMessage(WM_MOUSEMOVE, 0, 0, nullptr));
}

TEST_F(WMPHostAudio, Keys)
{
    WMPVisualHost& host = StartedHost();
    // The scan code sits in bits 16 to 23 of a key message's lParam, hence the shift.
    const LPARAM scanA = 0x1E << 16;
    const LPARAM scanCtrl = 0x1D << 16;
    // For arrows the last number is the direction in degrees, counterclockwise from the right. For
    // other keys it adds up the modifiers: Shift 1, Alt 2, Control 4, so Control+Shift is 5. A key
    // that is itself a modifier is reported as key 0.
    struct Case {
        const char* what;
        std::initializer_list<int> down;
        WPARAM vkey;
        LPARAM lParam;
        long wantMsg, wantArg1, wantArg2;
    } cases[] = {
        { "left", {}, VK_LEFT, 0, kJoys, 0x810000, 180 },
        { "up", {}, VK_UP, 0, kJoys, 0x810000, 90 },
        { "right", {}, VK_RIGHT, 0, kJoys, 0x810000, 0 },
        { "down", {}, VK_DOWN, 0, kJoys, 0x810000, 270 },
        { "left with Shift: still the direction", { VK_SHIFT }, VK_LEFT, 0, kJoys, 0x810000, 180 },
        { "A", {}, 'A', scanA, kKey, 0x41, 0 },
        { "Shift+A", { VK_SHIFT }, 'A', scanA, kKey, 0x41, 1 },
        { "Alt+A", { VK_MENU }, 'A', scanA, kKey, 0x41, 2 },
        { "Control+A", { VK_CONTROL }, 'A', scanA, kKey, 0x41, 4 },
        { "Control alone", { VK_CONTROL }, VK_CONTROL, scanCtrl, kKey, 0, 4 },
        { "Control+Shift+A", { VK_CONTROL, VK_SHIFT }, 'A', scanA, kKey, 0x41, 5 },
        { "5", {}, '5', 0x06 << 16, kKey, 0x35, 0 },
        // With Control the scan code counts, without it the key code: the two disagree here.
        { "Control, key code B with the scan code of A", { VK_CONTROL }, 'B', scanA, kKey, 0x41, 4 },
        { "key code A with the scan code of B", {}, 'A', 0x30 << 16, kKey, 0x41, 0 },
        { "key code 5 with the scan code of A", {}, '5', scanA, kKey, 0x35, 0 },
        { "Control+Shift, the scan code of Shift", { VK_CONTROL, VK_SHIFT }, VK_SHIFT, 0x2A << 16, kKey, 0, 5 },
        { "Control, a scan code above bit 23 ignored", { VK_CONTROL }, 'A', scanA | (1 << 24), kKey, 0x41, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetKeysDown(c.down);
        int mark = sEngine.CallCount();
        LRESULT result = 55;
        EXPECT_EQ(S_OK, host.OnWindowMessage(WM_KEYDOWN, c.vkey, c.lParam, &result));
        EXPECT_EQ(0, result);
        auto calls = CallsFrom(mark, kREC_Command);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(c.wantMsg, calls[0].message);
        EXPECT_EQ(c.wantArg1, calls[0].arg1);
        EXPECT_EQ(c.wantArg2, calls[0].arg2);
    }
}

TEST_F(WMPHostAudio, KeyTheEngineRefusesGoesToThePlayer)
{
    WMPVisualHost& host = NewHost();
    HWND parent = Window();
    HWND child = Window(100, 100, parent);
    host.SetOutputWindow(child);
    // Stops the redraw timer, so that no frame puts messages or engine calls between those that
    // are checked.
    KillTimer(child, 100);
    DrainQueue();
    struct Case {
        long engineResult;
        WPARAM vkey;
        bool wantPosted;
    } cases[] = {
        { 0, 'A', true },
        { 0, VK_LEFT, true },
        { 1, 'A', false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engineResult << " " << c.vkey);
        sEngine.SetCommandResult(c.engineResult);
        LRESULT result = 55;
        const LPARAM lParam = (0x1E << 16) | 1;
        // S_OK in every case: a refused key is passed on by the host itself, as a message posted
        // to the parent of its window with the same wParam and lParam.
        EXPECT_EQ(S_OK, host.OnWindowMessage(WM_KEYDOWN, c.vkey, lParam, &result));
        EXPECT_EQ(0, result);
        MSG msg;
        bool posted = PeekMessageA(&msg, parent, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) != 0;
        EXPECT_EQ(c.wantPosted, posted);
        if (posted) {
            EXPECT_EQ(c.vkey, msg.wParam);
            EXPECT_EQ(lParam, msg.lParam);
        }
        EXPECT_FALSE(PeekMessageA(&msg, child, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    }
    host.SetOutputWindow(nullptr);
}

TEST_F(WMPHostAudio, MouseClicks)
{
    // The flags add the kind of click, 0x10 for left down, 0x20 for right up and 0x40 for a double
    // click, to the modifier bits used for keys. Right up with Control is thus 0x20 + 4 = 0x24.
    struct Case {
        const char* what;
        UINT msg;
        std::initializer_list<int> down;
        long engineResult;
        bool mediaCenter;
        HRESULT want;
        long wantFlags;
        bool wantFocus;
    } cases[] = {
        { "left, taken", WM_LBUTTONDOWN, {}, 1, false, S_OK, 0x10, true },
        { "left, not taken", WM_LBUTTONDOWN, {}, 0, false, S_FALSE, 0x10, true },
        { "left with Shift", WM_LBUTTONDOWN, { VK_SHIFT }, 1, false, S_OK, 0x11, true },
        { "right up with Control", WM_RBUTTONUP, { VK_CONTROL }, 1, false, S_OK, 0x24, true },
        { "left in Media Center: no focus", WM_LBUTTONDOWN, {}, 1, true, S_OK, 0x10, false },
        { "double click", WM_LBUTTONDBLCLK, {}, 1, false, S_OK, 0x40, false },
        { "double click with Alt, not taken", WM_LBUTTONDBLCLK, { VK_MENU }, 0, false, S_FALSE, 0x42, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WMPVisualHost& host = NewHost();
        HWND parent = Window();
        HWND child = Window(100, 100, parent);
        host.SetOutputWindow(child);
        KillTimer(child, 100);
        Fields(host).mMediaCenter = c.mediaCenter;
        // The focus starts at the parent, so finding it at the child shows that the click moved
        // it.
        SetFocus(parent);
        SetKeysDown(c.down);
        sEngine.SetCommandResult(c.engineResult);
        int mark = sEngine.CallCount();
        LRESULT result = 55;
        // x in the low word and y in the high one, 34 * 65536 + 12 = 2228236; the engine gets the
        // number unchanged.
        const LPARAM where = MAKELPARAM(12, 34);
        EXPECT_EQ(c.want, host.OnWindowMessage(c.msg, 0, where, &result));
        // Only a click the engine has taken writes the result; otherwise the 55 is still there.
        EXPECT_EQ(c.want == S_OK ? 0 : 55, result);
        auto calls = CallsFrom(mark, kREC_Command);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(kMous, calls[0].message);
        EXPECT_EQ((long)where, calls[0].arg1);
        EXPECT_EQ(c.wantFlags, calls[0].arg2);
        if (c.wantFocus) {
            EXPECT_EQ(child, GetFocus());
        } else {
            EXPECT_NE(child, GetFocus());
        }
        SetKeysDown({});
        host.SetOutputWindow(nullptr);
        DeleteHosts();
    }
}

TEST_F(WMPHostAudio, DoubleClickDropsOneQueuedMouseMessage)
{
    WMPVisualHost& host = NewHost();
    HWND w = Window();
    host.SetOutputWindow(w);
    KillTimer(w, 100);
    DrainQueue();
    // When the engine takes the double click, the first queued message in the mouse range up to
    // 0x20A is removed. It need not be at the head of the queue: in the second case WM_LBUTTONUP
    // goes although WM_MOUSEHWHEEL was posted before it.
    struct Case {
        long engineResult;
        std::vector<UINT> queued;
        std::vector<UINT> wantLeft;
    } cases[] = {
        { 1, { WM_MOUSEWHEEL, WM_MOUSEMOVE }, { WM_MOUSEMOVE } },      // 0x20A is the last of the range
        { 1, { WM_MOUSEHWHEEL, WM_LBUTTONUP }, { WM_MOUSEHWHEEL } },   // 0x20E is outside it
        { 1, { WM_KEYDOWN }, { WM_KEYDOWN } },
        { 0, { WM_LBUTTONUP }, { WM_LBUTTONUP } },                     // not taken: nothing removed
    };
    for (const Case& c : cases) {
        for (UINT m : c.queued)
            PostMessageA(w, m, 0, 0);
        sEngine.SetCommandResult(c.engineResult);
        host.OnWindowMessage(WM_LBUTTONDBLCLK, 0, 0, nullptr);
        std::vector<UINT> left;
        MSG msg;
        // With no filter this reads what is left in order, and it empties the queue for the next
        // case.
        while (PeekMessageA(&msg, w, 0, 0, PM_REMOVE))
            left.push_back(msg.message);
        EXPECT_EQ(c.wantLeft, left);
    }
    host.SetOutputWindow(nullptr);
}

}  // namespace
