// A bridged session drives the engine as the table of an engine loaded in-process would:
// the calls, their arguments and records, the answers, the call-backs inside a frame.
#include "BridgeFixture.h"

#include <string.h>

namespace bridge_test {
namespace {

const long kZzzz = 0x5A7A7A7A;   // "Zzzz", a request no host knows

// Casts each character to a single byte, so it holds for ASCII text such as the "Aurora" and
// "North" used here.
std::string Utf8(const wchar_t* inText)
{
    std::string out;
    for (const wchar_t* p = inText; *p; ++p)
        out += (char)*p;
    return out;
}

TEST_F(BridgeTest, LoadsTheEngineInTheBridgeAndHandsOutItsName)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    ASSERT_NE(nullptr, mSession.API());
    EXPECT_TRUE(mSession.Running());
    EXPECT_STREQ("Recording Engine", mSession.EngineName());
    EXPECT_STREQ("Recording Engine", mSession.API()->EngineDesc->displayName);
    EXPECT_NE(0u, mSession.BridgeProcessId());
    // Together with the check above, this shows that the engine runs in another process and was
    // not loaded into this one.
    EXPECT_NE((DWORD)GetCurrentProcessId(), mSession.BridgeProcessId());

    // The bridge's engine wrote this entry; it can be read here because both processes share the
    // log.
    std::vector<REC_Call> loads = sRecorder.Calls(kREC_GetAPI);
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ(kBFVisualAPIVersion, loads[0].arg1);
    EXPECT_EQ(1, sRecorder.TablesOut());
}

TEST_F(BridgeTest, EngineThatDoesNotLoadGivesItsErrorAndLeavesNothingRunning)
{
    // An error from the engine comes back unchanged (-123), even though a table was on offer.
    // Success without a table is a failure too and becomes kBFErrNotAvailable.
    struct Case {
        const char* name;
        long getAPIResult;
        bool giveTable;
        const char* library;
        long want;
    } cases[] = {
        {"no such library", 0, true, "/nonexistent/NoEngine.dll", kBFErrUnknown},
        {"engine refuses", -123, true, BRIDGED_RECORDING_ENGINE_DLL, -123},
        {"no table", 0, false, BRIDGED_RECORDING_ENGINE_DLL, kBFErrNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sRecorder.Reset();
        // The engine is asked for its table during Start, so its answer has to be set beforehand.
        sRecorder.SetGetAPIResult(c.getAPIResult, c.giveTable);
        EXPECT_EQ(c.want, Start(c.library));
        EXPECT_FALSE(mSession.IsOpen());
        EXPECT_EQ(nullptr, mSession.API());
        EXPECT_EQ(0u, mSession.BridgeProcessId());
    }
}

TEST_F(BridgeTest, CallsReachTheEngineWithTheirArgumentsAndRecords)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    // The recording engine returns these in turn, one per frame. Two different values show that
    // each frame gets its own answer and not a repeated or default one.
    const long delays[] = {25, 40};
    sRecorder.SetFrameDelays(delays, 2);
    sRecorder.SetCommandResult(1);
    BFVisualAPI* api = mSession.API();
    BFInstanceRef instance = Create("TARG=\"WMP\" Name=\"Windows Media Player\"");
    ASSERT_NE(nullptr, instance);

    // A real window is needed here: a window handle means the same in every process of the
    // session, so the engine can be expected to get this very value.
    HWND window = CreateWindowExW(0, L"STATIC", L"bridge test", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    BFRect rect = {1, 2, 63, 47};
    api->SetPortFcn(instance, window, &rect, kBFOutput_Window | kBFOutput_Fullscreen);
    EXPECT_EQ(25, api->RenderFcn(instance, 0, kBFRender_Frame));
    EXPECT_EQ(40, api->RenderFcn(instance, 0, kBFRender_Frame | kBFRender_NoWindow));
    EXPECT_EQ(1, api->CommandFcn(instance, kBFMsg_Key, 0x41, kBFEvent_Control));
    BFTrackInfo track;
    // Zeroed first, so that the fields the test leaves unset cross as empty text and not as
    // leftovers from the stack.
    memset(&track, 0, sizeof(track));
    track.size = kBFTrackInfoSize;
    track.version = kBFTrackInfoVersion;
    wcscpy(track.title, L"Aurora");
    wcscpy(track.artist, L"North");
    // The last argument but one is an address in this process, which means nothing in the bridge.
    // The record itself has to cross, and the engine gets a pointer to a copy.
    EXPECT_EQ(1, api->CommandFcn(instance, kBFMsg_Track, (intptr_t)&track, 0));
    api->StopOutputFcn(instance);
    api->ReleaseInstanceFcn(instance);
    DestroyWindow(window);

    // The log is read after the calls are over; every call above returned only after the bridge
    // had answered, so the entries are complete.
    std::vector<REC_Call> creates = sRecorder.Calls(kREC_CreateInstance);
    ASSERT_EQ(1u, creates.size());
    EXPECT_STREQ("TARG=\"WMP\" Name=\"Windows Media Player\"", creates[0].hostDesc);
    std::vector<REC_Call> ports = sRecorder.Calls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ((void*)window, ports[0].port);
    EXPECT_TRUE(ports[0].hasRect);
    EXPECT_EQ(1, ports[0].rect.left);
    EXPECT_EQ(47, ports[0].rect.bottom);
    EXPECT_EQ(kBFOutput_Window | kBFOutput_Fullscreen, ports[0].flags);
    std::vector<REC_Call> renders = sRecorder.Calls(kREC_Render);
    ASSERT_EQ(2u, renders.size());
    EXPECT_EQ(kBFRender_Frame, renders[0].flags);
    EXPECT_EQ(kBFRender_Frame | kBFRender_NoWindow, renders[1].flags);
    std::vector<REC_Call> commands = sRecorder.Calls(kREC_Command);
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ(kBFMsg_Key, commands[0].message);
    EXPECT_EQ(0x41, commands[0].arg1);
    EXPECT_EQ(kBFEvent_Control, commands[0].arg2);
    EXPECT_EQ(kBFMsg_Track, commands[1].message);
    // Compared with zero and not with the address of track, because the copy lies wherever the
    // bridge put it.
    EXPECT_NE(0, commands[1].arg1);
    EXPECT_EQ(kBFTrackInfoSize, commands[1].track.size);
    EXPECT_EQ("Aurora", Utf8(commands[1].track.title));
    EXPECT_EQ("North", Utf8(commands[1].track.artist));
    EXPECT_EQ(1u, sRecorder.Calls(kREC_StopOutput).size());
    EXPECT_EQ(1u, sRecorder.Calls(kREC_ReleaseInstance).size());
    EXPECT_EQ(0, sRecorder.LiveInstances());
    // A released instance is not the engine's any more: nothing crosses for it.
    EXPECT_EQ(BFBridgeSession::kIdleDelayMS, api->RenderFcn(instance, 0, kBFRender_Frame));
    EXPECT_EQ(2u, sRecorder.Calls(kREC_Render).size());
}

TEST_F(BridgeTest, CallBacksInsideAFrameAreAnsweredByTheHost)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    // Asks for 100 waveform and 50 spectrum values, both below the host's limits of 512 and 256,
    // so the counts must come back as asked.
    sRecorder.AskSoundEveryFrame(100, 50, 1);
    // One script is filled in and added again and again. Fields that are not set anew keep their
    // value: the release below goes on using the picture argument, and arg1 has to be put back to
    // 0 for the last request.
    REC_Script script = {};
    script.duringEntry = kREC_Render;
    script.code = kBFReq_GetPlayState;
    script.argKind = kREC_ArgPlayState;
    sRecorder.AddScript(&script);
    script.code = kBFReq_FullscreenPrefs;
    script.argKind = kREC_ArgFullscreenRes;
    // Four different numbers, so that two swapped fields would be noticed.
    script.res = {800, 600, 32, 7};
    sRecorder.AddScript(&script);
    script.code = kBFReq_SetFullscreen;
    script.argKind = kREC_ArgValue;
    script.arg1 = 1;
    sRecorder.AddScript(&script);
    script.code = kBFReq_GetCoverArt;
    script.argKind = kREC_ArgImageRef;
    sRecorder.AddScript(&script);
    script.code = kBFReq_ReleaseCoverArt;
    sRecorder.AddScript(&script);
    script.code = kZzzz;
    script.argKind = kREC_ArgValue;
    script.arg1 = 0;
    sRecorder.AddScript(&script);

    BFInstanceRef instance = Create();
    ASSERT_NE(nullptr, instance);
    mSession.API()->RenderFcn(instance, 0, kBFRender_Frame);

    // The sound request comes first, ahead of the scripted ones, which follow in the order they
    // were added. The answers below are indexed by this order.
    std::vector<long> want = {kBFReq_GetSoundData, kBFReq_GetPlayState, kBFReq_FullscreenPrefs,
                              kBFReq_SetFullscreen, kBFReq_GetCoverArt, kBFReq_ReleaseCoverArt};
    EXPECT_EQ(want, mHost.codes);   // "Zzzz" is answered without the host

    std::vector<REC_Call> answers = sRecorder.Calls(kREC_Callback);
    // Six requests the host saw plus "Zzzz", which the engine made but the host never received.
    ASSERT_EQ(7u, answers.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, answers[i].result) << i;
    EXPECT_EQ(100, answers[0].after.sound.waveformCount);
    EXPECT_EQ(50, answers[0].after.sound.spectrumCount);
    float wave[100], spectrum[100];
    long waveCount = 0, specCount = 0;
    sRecorder.LastSoundData(wave, spectrum, 100, &waveCount, &specCount);
    EXPECT_EQ(100, waveCount);
    EXPECT_EQ(50, specCount);
    // The host writes i into the waveform and 1000 + i into the spectrum. The last values are
    // therefore 99 and 1000 + 49 = 1049, which shows that neither array was shifted, cut short or
    // mixed up with the other.
    EXPECT_EQ(0.0f, wave[0]);
    EXPECT_EQ(99.0f, wave[99]);
    EXPECT_EQ(1000.0f, spectrum[0]);
    EXPECT_EQ(1049.0f, spectrum[49]);

    EXPECT_EQ(kBFPlayState_Playing, answers[1].after.playState);
    EXPECT_EQ(800, mHost.prefs.width);
    EXPECT_EQ(600, mHost.prefs.height);
    EXPECT_EQ(32, mHost.prefs.bitDepth);
    EXPECT_EQ(7, mHost.prefs.reserved);
    EXPECT_EQ(1, mHost.fullscreenArg);
    // The engine got a copy of the picture's bytes, and the host its own record back.
    EXPECT_EQ(kBFImage_FileBytes, answers[4].after.image.kind);
    EXPECT_EQ((long)mHost.coverArt.size(), answers[4].after.image.size);
    // A different address but, in the next check, the same bytes: the picture was copied across
    // and the host's pointer was not passed on.
    EXPECT_NE((const void*)mHost.coverArt.data(), answers[4].after.image.data);
    EXPECT_EQ(mHost.coverArt, sRecorder.LastPictureBytes());
    EXPECT_EQ(0, mHost.lent);
    // The host recognises its record by hostRef, so the value it put there must come back even
    // though the engine worked on a copy.
    EXPECT_EQ((void*)&mHost, mHost.lastReturned);
    EXPECT_EQ(kZzzz, answers[6].message);
    EXPECT_EQ(kBFErrUnsupported, answers[6].result);
}

// The host changes the output window from within its answer, so a call goes to the engine while
// the engine still waits for that answer. If the bridge did not serve calls while waiting, both
// sides would wait for each other until the frame limit.
TEST_F(BridgeTest, HostCallingTheEngineFromInsideACallBackIsServedInsideIt)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    REC_Script script = {};
    script.duringEntry = kREC_Render;
    script.code = kBFReq_SetFullscreen;
    script.arg1 = 1;
    sRecorder.AddScript(&script);
    BFInstanceRef instance = Create();
    ASSERT_NE(nullptr, instance);
    HWND window = CreateWindowExW(0, L"STATIC", L"full screen", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                  nullptr);
    // Filled in after Create, since the call-back needs the table and the instance to make its own
    // call.
    mHost.api = mSession.API();
    mHost.instance = instance;
    mHost.portOnFullscreen = window;
    const long delays[] = {33};
    sRecorder.SetFrameDelays(delays, 1);
    // The frame's own delay has to come back, not the result of the SetPort call nested in it.
    EXPECT_EQ(33, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
    EXPECT_TRUE(mSession.Running());

    // The frame began, the port came while the call-back was answered, then the answer.
    std::vector<REC_Call> calls = sRecorder.Calls();
    // The call-back's entry carries its result and is therefore written after the answer, which
    // puts it behind the SetPort served in the meantime.
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ(kREC_GetAPI, calls[0].entry);
    EXPECT_EQ(kREC_CreateInstance, calls[1].entry);
    EXPECT_EQ(kREC_Render, calls[2].entry);
    EXPECT_EQ(kREC_SetPort, calls[3].entry);
    EXPECT_EQ((void*)window, calls[3].port);
    EXPECT_EQ(kBFOutput_Window | kBFOutput_Fullscreen, calls[3].flags);
    EXPECT_EQ(kREC_Callback, calls[4].entry);
    EXPECT_EQ(0, calls[4].result);
    DestroyWindow(window);
}

TEST_F(BridgeTest, PictureStillLentWhenTheInstanceGoesIsGivenBackToTheHost)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    // The script asks for the picture and has no matching release, so the engine still holds it
    // when the frame is over.
    REC_Script script = {};
    script.duringEntry = kREC_Render;
    script.code = kBFReq_GetCoverArt;
    script.argKind = kREC_ArgImageRef;
    sRecorder.AddScript(&script);
    BFInstanceRef instance = Create();
    ASSERT_NE(nullptr, instance);
    mSession.API()->RenderFcn(instance, 0, kBFRender_Frame);
    EXPECT_EQ(1, mHost.lent);
    // The engine does not give the picture back, so the release of the instance has to do it;
    // otherwise the host's count would stay at 1.
    mSession.API()->ReleaseInstanceFcn(instance);
    EXPECT_EQ(0, mHost.lent);
}

TEST_F(BridgeTest, EndingReleasesWhatTheHostLeftAndTheBridgeQuits)
{
    ASSERT_EQ(0, Start(BRIDGED_RECORDING_ENGINE_DLL));
    // The instance is deliberately not kept or released, which leaves that to End.
    ASSERT_NE(nullptr, Create());
    // Taken before End, after which the session no longer gives the bridge's number; the handle
    // also keeps the exit code readable.
    HANDLE bridge = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, mSession.BridgeProcessId());
    ASSERT_NE(nullptr, bridge);
    mSession.End();
    EXPECT_FALSE(mSession.IsOpen());
    // An ending the host asked for is told apart from a bridge that died or hung, even though no
    // bridge is left in any of these cases.
    EXPECT_EQ(kBFBridgeEndedAsked, mSession.Ending());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bridge, 10000));
    DWORD code = 1;
    GetExitCodeProcess(bridge, &code);
    CloseHandle(bridge);
    EXPECT_EQ((DWORD)kBFBridgeExitDone, code);
    // The log outlives the bridge because this process has the same section mapped. One release
    // each shows that End neither left out nor repeated a step.
    EXPECT_EQ(1u, sRecorder.Calls(kREC_ReleaseInstance).size());
    EXPECT_EQ(1u, sRecorder.Calls(kREC_ReleaseAPI).size());
    EXPECT_EQ(0, sRecorder.TablesOut());
}

}  // namespace
}  // namespace bridge_test
