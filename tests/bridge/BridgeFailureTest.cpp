// A bridge that crashes, hangs, is killed or breaks the channel's rules ends its session
// and nothing else: the calls return, the table answers without an engine from then on,
// the instance counts as released and no bridge process is left.
#include "BridgeFixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "DoubleLibrary.h"
#include "HostileEngine.h"

namespace bridge_test {
namespace {

// The bridge's process has ended (or was never there).
bool Gone(DWORD inProcessId)
{
    // Opening fails once the process object is gone. The object outlives its process while a
    // handle to it is open, as in the crash test below, so a successful open proves nothing and
    // the wait decides.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, inProcessId);
    if (process == nullptr)
        return true;
    bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Adds to the common fixture a start on the hostile engine and the checks that follow a failure.
// ExpectEngineGone releases the instance as part of its checks, so call it last for that instance.
class BridgeFailureTest : public BridgeTest {
protected:
    // After the bridge failed: every entry point answers without crossing, and a new
    // instance cannot be made.
    void ExpectEngineGone(BFInstanceRef inInstance, DWORD inBridgeId)
    {
        EXPECT_FALSE(mSession.Running());
        EXPECT_TRUE(mSession.IsOpen());   // the host still holds the table
        EXPECT_TRUE(Gone(inBridgeId));
        BFVisualAPI* api = mSession.API();
        ASSERT_NE(nullptr, api);
        // The idle delay is what a frame returns when no engine drew it, so a host's timer goes on
        // at a harmless pace instead of getting an error.
        EXPECT_EQ(BFBridgeSession::kIdleDelayMS, api->RenderFcn(inInstance, 0, kBFRender_Frame));
        EXPECT_EQ(0, api->CommandFcn(inInstance, kBFMsg_Refresh, 0, 0));
        EXPECT_EQ(0, api->SetPortFcn(inInstance, nullptr, nullptr, kBFOutput_Window));
        EXPECT_EQ(0, api->StopOutputFcn(inInstance));
        EXPECT_EQ(0, api->ReleaseInstanceFcn(inInstance));
        // Starts as a non-null value so that the check below proves the call wrote null; an
        // untouched variable would otherwise pass.
        BFInstanceRef again = reinterpret_cast<BFInstanceRef>(1);
        api->CreateInstanceFcn(&again, 0, TestHost::Callback, &mHost, "TARG=\"Test\"");
        EXPECT_EQ(nullptr, again);
    }

    // A session on the hostile engine misbehaving in that way, and its instance.
    BFInstanceRef StartHostile(const char* inMode)
    {
        // Has to be set before Start, because the bridge process gets its environment when it is
        // created and would not see a later change.
        SetEnvironmentVariableA("HOS_BRIDGE_MODE", inMode);
        EXPECT_EQ(0, Start(BRIDGED_HOSTILE_ENGINE_DLL));
        BFInstanceRef instance = Create();
        // ASSERT macros can't be used in a function that returns a value, so this one goes on
        // after a failure and the callers assert on the instance again.
        EXPECT_NE(nullptr, instance);
        return instance;
    }
};

TEST_F(BridgeFailureTest, EngineCrashingInsideAFrameEndsTheSession)
{
    BFInstanceRef instance = StartHostile("crash");
    ASSERT_NE(nullptr, instance);
    DWORD bridge = mSession.BridgeProcessId();
    // Opened while the bridge still runs: the handle keeps the process object alive, so the exit
    // code can be read after the crash.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, bridge);
    ASSERT_NE(nullptr, process);
    EXPECT_EQ(BFBridgeSession::kIdleDelayMS, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
    EXPECT_EQ(kBFBridgeEndedDied, mSession.Ending());
    ExpectEngineGone(instance, bridge);
    DWORD code = 0;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 10000));
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ((DWORD)kBFBridgeExitFault, code);   // ended by itself at once, no debugger in between
    // Ending a session that already failed closes the table but must not replace the recorded
    // reason: it stays "died" and does not turn into "asked".
    mSession.End();
    EXPECT_FALSE(mSession.IsOpen());
    EXPECT_EQ(kBFBridgeEndedDied, mSession.Ending());
}

TEST_F(BridgeFailureTest, EngineHangingInsideAFrameEndsTheSessionAfterTheFrameLimit)
{
    BFInstanceRef instance = StartHostile("hang");
    ASSERT_NE(nullptr, instance);
    DWORD bridge = mSession.BridgeProcessId();
    // This call blocks until the session's own frame limit runs out, then returns the idle delay
    // like any frame without an engine.
    EXPECT_EQ(BFBridgeSession::kIdleDelayMS, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
    EXPECT_EQ(kBFBridgeEndedHung, mSession.Ending());
    ExpectEngineGone(instance, bridge);
}

TEST_F(BridgeFailureTest, BridgeKilledInTheMiddleOfAFrameEndsTheSession)
{
    char signalName[64];
    // The process's number in the name keeps test programs running side by side from signalling
    // each other's event.
    snprintf(signalName, sizeof(signalName), "PolarBridgeTestInFrame-%lu", (unsigned long)GetCurrentProcessId());
    // Manual reset, so that the signal survives the killer's wait and can still be seen by the
    // check after the frame.
    HANDLE inFrame = CreateEventA(nullptr, TRUE, FALSE, signalName);
    ASSERT_NE(nullptr, inFrame);
    SetEnvironmentVariableA("HOS_BRIDGE_SIGNAL", signalName);
    BFInstanceRef instance = StartHostile("hang");
    ASSERT_NE(nullptr, instance);
    DWORD bridge = mSession.BridgeProcessId();

    // RenderFcn holds up the test's thread for the whole frame, so the kill has to come from
    // another one. The struct is that thread's argument and lives on this stack, hence the wait
    // for the thread before the test returns.
    struct Killer {
        HANDLE inFrame;
        DWORD bridge;
        static DWORD WINAPI Run(LPVOID inSelf)
        {
            Killer* self = static_cast<Killer*>(inSelf);
            // Killing earlier could hit the bridge between calls, which is a different failure. If
            // the signal never comes, the thread gives up after 30 seconds without killing
            // anything.
            if (WaitForSingleObject(self->inFrame, 30000) == WAIT_OBJECT_0) {
                HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, self->bridge);
                // Null when the bridge is already gone, for instance because the session gave it
                // up as hung first.
                if (process != nullptr) {
                    TerminateProcess(process, 9);
                    CloseHandle(process);
                }
            }
            return 0;
        }
    } killer = {inFrame, bridge};
    HANDLE thread = CreateThread(nullptr, 0, Killer::Run, &killer, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(BFBridgeSession::kIdleDelayMS, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inFrame, 0));   // the engine was inside the frame
    CloseHandle(inFrame);
    // Killed or given up as hung, whichever came first: the session is over either way.
    EXPECT_NE(kBFBridgeNotEnded, mSession.Ending());
    ExpectEngineGone(instance, bridge);
}

TEST_F(BridgeFailureTest, CallBackFromOutsideACallIsRefusedInTheBridge)
{
    BFInstanceRef instance = StartHostile("outside");
    ASSERT_NE(nullptr, instance);
    // This frame's own result is not checked; it gives the engine's thread the chance to call.
    mSession.API()->RenderFcn(instance, 0, kBFRender_Frame);
    // The second frame answers with what the engine's own thread got.
    EXPECT_EQ(kBFErrRefused, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
    // The refusal happened without the host seeing a request. Unlike a broken channel rule, it
    // does not end the session.
    EXPECT_TRUE(mHost.codes.empty());
    EXPECT_TRUE(mSession.Running());
}

// A rogue program takes the bridge's place and breaks one rule per case, either in its answer to
// the load request or later, during a frame. Broken data must be reported as nonsense at once,
// while silence can only be noticed by a timeout and counts as hung.
TEST_F(BridgeFailureTest, BridgeBreakingTheChannelsRulesIsGivenUp)
{
    struct Case {
        const char* mode;
        bool atStart;            // the "load" answer is the broken one
        BFBridgeEnding want;
    } cases[] = {
        {"bad-magic", true, kBFBridgeEndedNonsense},
        {"bad-sequence", true, kBFBridgeEndedNonsense},
        {"bad-payload", true, kBFBridgeEndedNonsense},
        {"long-name", true, kBFBridgeEndedNonsense},
        {"wrong-code", true, kBFBridgeEndedNonsense},
        {"bad-slot", false, kBFBridgeEndedNonsense},
        {"big-sound", false, kBFBridgeEndedNonsense},
        {"unknown-request", false, kBFBridgeEndedNonsense},
        {"silent", true, kBFBridgeEndedHung},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetEnvironmentVariableA("ROGUE_BRIDGE_MODE", c.mode);
        // The host's record would otherwise carry over from case to case, as one fixture serves
        // the whole loop.
        mHost = TestHost();
        // Calls the session directly because the fixture's Start always launches the real bridge.
        long err = mSession.Start(BuiltFile(ROGUE_BRIDGE_EXE), BuiltFile(BRIDGED_HOSTILE_ENGINE_DLL));
        if (c.atStart) {
            EXPECT_EQ(kBFErrNotAvailable, err) << "system error " << mSession.StartSystemError();
            EXPECT_FALSE(mSession.IsOpen());
            EXPECT_EQ(c.want, mSession.Ending());
            EXPECT_EQ(0u, mSession.BridgeProcessId());
            // A failed start leaves no session open, so there is nothing to end before the next
            // case starts one on the same object.
            continue;
        }
        ASSERT_EQ(0, err) << "system error " << mSession.StartSystemError();
        EXPECT_STREQ("Rogue", mSession.EngineName());
        BFInstanceRef instance = Create();
        ASSERT_NE(nullptr, instance);
        DWORD bridge = mSession.BridgeProcessId();
        EXPECT_EQ(BFBridgeSession::kIdleDelayMS, mSession.API()->RenderFcn(instance, 0, kBFRender_Frame));
        EXPECT_EQ(c.want, mSession.Ending());
        // The malformed requests are stopped on the plug-in's side and never become a call-back to
        // the host.
        EXPECT_TRUE(mHost.codes.empty());
        ExpectEngineGone(instance, bridge);
        // Although the bridge is gone, the session stays open for the host until it is ended, and
        // the next case needs it closed.
        mSession.End();
    }
}

// The player's process ends while its bridge waits for a call, and while the bridge is
// stuck in the engine (where only the job the bridge runs in can end it).
TEST_F(BridgeFailureTest, BridgeEndsWithItsPlayer)
{
    char signalName[64];
    snprintf(signalName, sizeof(signalName), "PolarBridgeTestPlayerFrame-%lu", (unsigned long)GetCurrentProcessId());
    HANDLE inFrame = CreateEventA(nullptr, TRUE, FALSE, signalName);
    ASSERT_NE(nullptr, inFrame);
    SetEnvironmentVariableA("HOS_BRIDGE_MODE", "hang");
    SetEnvironmentVariableA("HOS_BRIDGE_SIGNAL", signalName);
    for (const wchar_t* mode : {L"idle", L"frame"}) {
        SCOPED_TRACE(mode[0] == L'i' ? "idle" : "frame");
        // The event is manual reset and shared by both rounds, so a signal from an earlier one
        // must not count for the next.
        ResetEvent(inFrame);
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
        // CreatePipe made both ends inheritable. The player needs the write end; the read end
        // stays private to this process.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        std::wstring commandLine = L"\"" + doubles::NativePath(BRIDGE_PLAYER_EXE) + L"\" \"" +
                                   doubles::NativePath(BRIDGE_EXE) + L"\" \"" +
                                   doubles::NativePath(BRIDGED_HOSTILE_ENGINE_DLL) + L"\" " + mode;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION player = {};
        // CreateProcessW may write into its command line, so it gets the string's own buffer and
        // not a constant.
        ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                   &player));
        // While this process held a write end, the read below would never see the pipe close, and
        // a player that died without writing would hang the test.
        CloseHandle(writeEnd);
        CloseHandle(player.hThread);

        char line[32] = {};
        DWORD got = 0, total = 0;
        // Reads one byte at a time up to the newline, so it never waits for more than the player's
        // first line. The last byte of the zeroed buffer is never filled, which keeps the text
        // terminated for strchr and strtoul: "4711" and a newline give 4711, an empty line gives 0
        // and fails the assertion.
        while (total < sizeof(line) - 1 && strchr(line, '\n') == nullptr &&
               ReadFile(readEnd, line + total, 1, &got, nullptr) && got == 1)
            ++total;
        CloseHandle(readEnd);
        DWORD bridgeId = strtoul(line, nullptr, 10);
        ASSERT_NE(0u, bridgeId) << "the player wrote: " << line;
        // Opened before the player is killed, so the wait further down is on this very bridge even
        // if its number is used again.
        HANDLE bridge = OpenProcess(SYNCHRONIZE, FALSE, bridgeId);
        ASSERT_NE(nullptr, bridge);
        if (mode[0] == L'f') {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inFrame, 30000));   // the engine hangs in the frame
        }
        // Terminating gives the player no chance to end its session, so the bridge has to notice
        // by itself or be ended by its job.
        TerminateProcess(player.hProcess, 9);
        WaitForSingleObject(player.hProcess, 30000);
        CloseHandle(player.hProcess);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bridge, 30000));
        CloseHandle(bridge);
    }
    CloseHandle(inFrame);
}

}  // namespace
}  // namespace bridge_test
