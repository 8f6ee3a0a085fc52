// The bridge tests' fixture and test host.
#include "BridgeFixture.h"

#include <string.h>

#include "BFMemoryProbe.h"
#include "DoubleLibrary.h"

namespace bridge_test {

// Shared by the tests of all suites in the program, so its log has to be reset before each test.
RecordingEngine BridgeTest::sRecorder;

BFFileSpec BuiltFile(const char* inBuildPath)
{
    BFFileSpec spec;
    spec.AssignAbsolutePath(doubles::NativePath(inBuildPath).c_str());
    return spec;
}

// The reference is the TestHost that Create handed to the engine. The code is recorded before it
// is looked at, so unsupported requests show up in the list too.
long BF_CDECL TestHost::Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t)
{
    TestHost& host = *static_cast<TestHost*>(inRef);
    host.codes.push_back(inCode);
    void* record = (void*)inArg1;
    switch (inCode) {
        case kBFReq_SetFullscreen:
            host.fullscreenArg = inArg1;
            // Calls back into the table while the frame that caused this request is still running.
            if (host.portOnFullscreen != nullptr)
                host.api->SetPortFcn(host.instance, host.portOnFullscreen, nullptr,
                                     kBFOutput_Window | kBFOutput_Fullscreen);
            return 0;
        case kBFReq_FullscreenPrefs:
            // Copied, because the record belongs to the caller and need not outlive the call.
            memcpy(&host.prefs, record, sizeof(host.prefs));
            return 0;
        case kBFReq_GetPlayState:
            *static_cast<long*>(record) = host.playState;
            return 0;
        case kBFReq_GetCoverArt: {
            if (host.coverArt.empty())
                return kBFErrNoCoverArt;
            // Lends the host's own bytes without copying, so coverArt must not change while lent
            // is above zero. hostRef marks the record, and its return shows whether the host got
            // its own one back.
            BFImageRef* image = static_cast<BFImageRef*>(record);
            image->kind = kBFImage_FileBytes;
            image->hostRef = &host;
            image->data = host.coverArt.data();
            image->size = (long)host.coverArt.size();
            ++host.lent;
            return 0;
        }
        case kBFReq_ReleaseCoverArt:
            host.lastReturned = static_cast<BFImageRef*>(record)->hostRef;
            --host.lent;
            return 0;
        case kBFReq_GetSoundData: {
            // Value i of the waveform is i, of the spectrum 1000 + i.
            BF_GetSoundData_Params* params = static_cast<BF_GetSoundData_Params*>(record);
            // Fills no more than the caller has room for: a capacity of 100 gives 100 values, one
            // of 4096 gives 512.
            long waves = params->waveformCapacity < 512 ? params->waveformCapacity : 512;
            long bins = params->spectrumCapacity < 256 ? params->spectrumCapacity : 256;
            // Checks both buffers before writing, so a bad pointer becomes an error code and not a
            // crash of the test.
            if (!BFMemoryProbe::CanWrite(params->waveform, (unsigned long)waves * sizeof(float)) ||
                !BFMemoryProbe::CanWrite(params->spectrum, (unsigned long)bins * sizeof(float)))
                return kBFErrBadParam;
            for (long i = 0; i < waves; ++i)
                params->waveform[i] = (float)i;
            for (long i = 0; i < bins; ++i)
                params->spectrum[i] = 1000.0f + (float)i;
            params->waveformCount = waves;
            params->spectrumCount = bins;
            return 0;
        }
        default:
            return kBFErrUnsupported;
    }
}

// Runs for BridgeTest and again for BridgeFailureTest, which inherits it; the null check binds the
// engine a single time.
void BridgeTest::SetUpTestSuite()
{
    // Before the recording engine first loads here; the bridge processes inherit it.
    RecordingEngine::ShareLog(true);
    // The bridge's engine is 32-bit; this process reads its log through the engine of its
    // own architecture, which maps the same section.
    if (sRecorder.lib == nullptr) {
        ASSERT_TRUE(sRecorder.Bind(RECORDING_ENGINE_DLL));
    }
}

void BridgeTest::SetUp()
{
    if (sRecorder.lib != nullptr)
        sRecorder.Reset();
    // A null value removes the variable, so a misbehaviour chosen by one test does not reach the
    // next test's bridge.
    SetEnvironmentVariableA("HOS_BRIDGE_MODE", nullptr);
    SetEnvironmentVariableA("HOS_BRIDGE_SIGNAL", nullptr);
    SetEnvironmentVariableA("ROGUE_BRIDGE_MODE", nullptr);
}

void BridgeTest::TearDown()
{
    // Also runs after tests that ended the session themselves, so a second End has to do no harm.
    mSession.End();
}

long BridgeTest::Start(const char* inEngineBuildPath)
{
    return mSession.Start(BuiltFile(BRIDGE_EXE), BuiltFile(inEngineBuildPath));
}

BFInstanceRef BridgeTest::Create(const char* inHostText)
{
    BFInstanceRef instance = nullptr;
    BFVisualAPI* api = mSession.API();
    if (api != nullptr)
        api->CreateInstanceFcn(&instance, 0, TestHost::Callback, &mHost, inHostText);
    return instance;
}

}  // namespace bridge_test
