// The engine's call-backs, made by the recording engine from inside the host's own
// calls, and what the host answers and changes.
#include "HostFixture.h"

#include "BFError.h"

using namespace hosttest;

namespace {

// The array reference accepts only a four-character literal plus its terminator. Fields with no
// parameter here, such as res and repeat, stay zero unless a test sets them afterwards.
REC_Script Script(long inDuring, const char (&inCode)[5], long inArgKind, long inArg1 = 0)
{
    REC_Script s = {};
    s.duringEntry = inDuring;
    s.code = bf_fourcc(inCode);
    s.argKind = inArgKind;
    s.arg1 = inArg1;
    return s;
}

class Callbacks : public HostTest {
protected:
    // The call-backs the engine made while the host rendered one frame.
    std::vector<REC_Call> DuringRender(BFVisualHost& ioHost, const REC_Script& inScript)
    {
        // The script has to be in place before RenderFrame, because the call-back is made from
        // inside that call. The result holds every call-back logged since the last reset, not just
        // this frame's, so a test that loops resets the engine on each pass.
        sEngine.AddScript(&inScript);
        ioHost.RenderFrame();
        return sEngine.Calls(kREC_Callback);
    }
};

TEST_F(Callbacks, BaseHostAnswers)
{
    // Each row gives one request and its expected result. A kREC_ArgValue row passes arg1 itself
    // as the argument, so 0 there stands for a null record. The first "FSPr" row expects width 0
    // because Script leaves res zeroed, and that differs from the 1024 seen when nothing is
    // copied.
    struct Case {
        char code[5];
        long argKind;
        long arg1;
        long want;
        long wantWidth;   // mFullscreenRes.width afterwards
    } cases[] = {
        { "FSHt", kREC_ArgValue, 1, kBFErrUnsupported, 1024 },
        { "GArt", kREC_ArgImageRef, 0, kBFErrUnsupported, 1024 },
        { "RArt", kREC_ArgImageRef, 0, kBFErrUnsupported, 1024 },
        { "GetS", kREC_ArgSoundParams, 0, kBFErrUnsupported, 1024 },
        { "PSta", kREC_ArgPlayState, 0, 0, 1024 },
        { "FSPr", kREC_ArgFullscreenRes, 0, 0, 0 },
        { "Zzzz", kREC_ArgValue, 5, kBFErrUnsupported, 1024 },
        { "fspr", kREC_ArgFullscreenRes, 0, kBFErrUnsupported, 1024 },   // codes are exact
        { "PSta", kREC_ArgValue, 0, kBFErrBadParam, 1024 },              // null play-state pointer
        { "FSPr", kREC_ArgValue, 0, kBFErrBadParam, 1024 },              // null records
        { "GArt", kREC_ArgValue, 0, kBFErrBadParam, 1024 },
        { "RArt", kREC_ArgValue, 0, kBFErrBadParam, 1024 },
        { "GetS", kREC_ArgValue, 0, kBFErrBadParam, 1024 },
    };
    for (const Case& c : cases) {
        // Each pass needs a cleared engine and a new host: the count below must be exactly one,
        // and a width changed by the "FSPr" row must not carry into the next.
        sEngine.Reset();
        BFVisualHost host;
        Start(host);
        auto backs = DuringRender(host, Script(kREC_Render, c.code, c.argKind, c.arg1));
        ASSERT_EQ(1u, backs.size()) << c.code;
        EXPECT_EQ(c.want, backs[0].result) << c.code << " kind " << c.argKind;
        EXPECT_EQ(c.wantWidth, host.mFullscreenRes.width) << c.code;   // only a real "FSPr" changes it
    }
}

TEST_F(Callbacks, PlayStateIsWrittenWhereAsked)
{
    // The state travels in the record and the result stays 0, so for 99 the call-back returns 0
    // and leaves 99 in playState.
    for (long state : { 10L, 11L, 12L, 99L }) {
        sEngine.Reset();
        BFVisualHost host;
        Start(host);
        host.SetPlayState(state);
        auto backs = DuringRender(host, Script(kREC_Render, "PSta", kREC_ArgPlayState));
        ASSERT_EQ(1u, backs.size());
        EXPECT_EQ(0, backs[0].result);
        EXPECT_EQ(state, backs[0].after.playState);
    }
}

TEST_F(Callbacks, FullscreenPrefsAreCopied)
{
    BFVisualHost host;
    Start(host);
    // This script is tied to a command rather than a render, so Refresh triggers it. The four
    // values differ, so a field copied into the wrong place would show.
    REC_Script s = Script(kREC_Command, "FSPr", kREC_ArgFullscreenRes);
    s.res.width = 800;
    s.res.height = 600;
    s.res.bitDepth = 16;
    s.res.reserved = 0x1234;
    sEngine.AddScript(&s);
    host.Refresh();
    auto backs = sEngine.Calls(kREC_Callback);
    ASSERT_EQ(1u, backs.size());
    EXPECT_EQ(0, backs[0].result);
    EXPECT_EQ(800, host.mFullscreenRes.width);
    EXPECT_EQ(600, host.mFullscreenRes.height);
    EXPECT_EQ(16, host.mFullscreenRes.bitDepth);
    EXPECT_EQ(0x1234, host.mFullscreenRes.reserved);
}

// A shell's answers come back to the engine unchanged; null records never reach it.
TEST_F(Callbacks, ShellAnswersArePassedOn)
{
    ScriptedHost host;
    Start(host);
    // Answers no base-host rule gives, so each one seen must be the shell's own.
    host.fullscreenResult = -55010;
    host.coverResult = 21;
    host.soundResult = -7;

    // The indexes into backs below follow this order. The last three repeat the record requests
    // with a null argument.
    const REC_Script scripts[] = {
        Script(kREC_Render, "FSHt", kREC_ArgValue, 1),
        Script(kREC_Render, "FSHt", kREC_ArgValue, 0),
        Script(kREC_Render, "GArt", kREC_ArgImageRef),
        Script(kREC_Render, "RArt", kREC_ArgImageRef),
        Script(kREC_Render, "GetS", kREC_ArgSoundParams),
        Script(kREC_Render, "GArt", kREC_ArgValue, 0),
        Script(kREC_Render, "RArt", kREC_ArgValue, 0),
        Script(kREC_Render, "GetS", kREC_ArgValue, 0),
    };
    for (const REC_Script& s : scripts)
        sEngine.AddScript(&s);
    host.RenderFrame();

    auto backs = sEngine.Calls(kREC_Callback);
    ASSERT_EQ(8u, backs.size());
    EXPECT_EQ(-55010, backs[0].result);
    EXPECT_EQ(-55010, backs[1].result);
    EXPECT_EQ(2, host.fullscreenCalls);
    EXPECT_FALSE(host.fullscreenArg);   // the last one asked to leave

    // The after record shows what the shell wrote through the engine's pointer: ScriptedHost fills
    // in hostRef 0x5151 and size 9 for "GArt", then clears hostRef for "RArt". Both methods return
    // coverResult, hence 21 twice.
    EXPECT_EQ(21, backs[2].result);
    EXPECT_EQ(kBFImage_FileBytes, backs[2].after.image.kind);
    EXPECT_EQ((void*)0x5151, backs[2].after.image.hostRef);
    EXPECT_EQ(9, backs[2].after.image.size);
    EXPECT_EQ(21, backs[3].result);
    EXPECT_EQ(nullptr, backs[3].after.image.hostRef);

    EXPECT_EQ(-7, backs[4].result);
    EXPECT_EQ(3, backs[4].after.sound.waveformCount);
    EXPECT_EQ(2, backs[4].after.sound.spectrumCount);

    EXPECT_EQ(kBFErrBadParam, backs[5].result);
    EXPECT_EQ(kBFErrBadParam, backs[6].result);
    EXPECT_EQ(kBFErrBadParam, backs[7].result);
    // Two requests of each kind were made but only one was counted, so the null one was refused
    // before it got to the shell.
    EXPECT_EQ(1, host.coverCalls);
    EXPECT_EQ(1, host.releaseCalls);
    EXPECT_EQ(1, host.soundCalls);
}

TEST_F(Callbacks, SoundDataIsAskedDuringRender)
{
    ScriptedHost host;
    Start(host);
    REC_Script s = Script(kREC_Render, "GetS", kREC_ArgSoundParams);
    // One repeat lets the same script answer the second frame as well; without it the log would
    // not reach five calls.
    s.repeat = 1;
    sEngine.AddScript(&s);
    host.RenderFrame();
    host.RenderFrame();
    // Taken without a filter, the log keeps renders and call-backs in sequence, which shows that
    // each frame asks for its own sound data.
    auto calls = sEngine.Calls();
    ASSERT_EQ(5u, calls.size());   // create, then render + call-back twice
    EXPECT_EQ(kREC_Render, calls[1].entry);
    EXPECT_EQ(kREC_Callback, calls[2].entry);
    EXPECT_EQ(kREC_Render, calls[3].entry);
    EXPECT_EQ(kREC_Callback, calls[4].entry);
    EXPECT_EQ(2, host.soundCalls);
}

}  // namespace
