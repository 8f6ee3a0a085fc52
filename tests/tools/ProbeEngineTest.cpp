// The probe engine a bridged stand-in run installs: it runs the engine its figures record
// names, from beside itself, and every call, call-back and answer passes through it
// unchanged (the recording engine behind it logs what arrived, the host here what came
// back), while what the engine got lands in the record the stand-in reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "BFError.h"
#include "DoubleLibrary.h"
#include "EngineFiguresSection.h"
#include "RecordingEngine.h"
#include "TempFolder.h"

namespace {

const char kHostText[] = "TARG=\"TEST\" Name=\"Probe test\"";
const long kFrameDelay = 40;
const long kCoverBytes = 321;

// Answers the engine's call-backs with known values.
struct Host {
    unsigned char cover[kCoverBytes] = {};
    long released = 0;
    static long BF_CDECL Callback(void* inRef, long inCode, intptr_t inArg1, intptr_t)
    {
        Host& host = *static_cast<Host*>(inRef);
        if (inCode == kBFReq_GetSoundData) {
            BF_GetSoundData_Params& p = *reinterpret_cast<BF_GetSoundData_Params*>(inArg1);
            for (long i = 0; i < p.waveformCapacity; i++)
                p.waveform[i] = (i % 2 == 0) ? 0.5f : -0.5f;
            for (long i = 0; i < p.spectrumCapacity; i++)
                p.spectrum[i] = 3.0f;
            p.waveformCount = p.waveformCapacity;
            p.spectrumCount = p.spectrumCapacity;
            return 0;
        }
        if (inCode == kBFReq_GetCoverArt) {
            BFImageRef& image = *reinterpret_cast<BFImageRef*>(inArg1);
            image.kind = kBFImage_FileBytes;
            image.hostRef = &host;
            image.data = host.cover;
            image.size = kCoverBytes;
            return 0;
        }
        if (inCode == kBFReq_ReleaseCoverArt) {
            host.released++;
            return 0;
        }
        return -55012;
    }
};

std::string Copy(const TempFolder& inDir, const char* inBuilt, const char* inName)
{
    std::string to = inDir.PathOf(inName);
    EXPECT_TRUE(CopyFileW(doubles::NativePath(inBuilt).c_str(), Widen(to).c_str(), FALSE)) << inBuilt;
    return to;
}

class ProbeEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mProbePath = Copy(mDir, PROBE_ENGINE_DLL, "ProbeEngine.dll");
        mRecorderPath = Copy(mDir, RECORDING_ENGINE_DLL, "RecordingEngine.dll");
    }
    void TearDown() override
    {
        mRecorder.Unbind();
        if (mProbe != nullptr)
            FreeLibrary(mProbe);
        mSection.Close();
    }
    // Loads the probe engine and binds its two exports.
    void LoadProbe()
    {
        mProbe = LoadLibraryW(Widen(mProbePath).c_str());
        ASSERT_NE(nullptr, mProbe);
        mGetAPI = reinterpret_cast<BFGetVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(mProbe, BF_GET_VISUAL_API_NAME)));
        mReleaseAPI = reinterpret_cast<BFReleaseVisualAPIProc>(
            reinterpret_cast<void*>(GetProcAddress(mProbe, BF_RELEASE_VISUAL_API_NAME)));
        ASSERT_NE(nullptr, mGetAPI);
        ASSERT_NE(nullptr, mReleaseAPI);
    }

    HMODULE                mProbe = nullptr;
    BFGetVisualAPIProc     mGetAPI = nullptr;
    BFReleaseVisualAPIProc mReleaseAPI = nullptr;
    TempFolder             mDir;
    std::string            mProbePath, mRecorderPath;
    EngineFiguresSection   mSection;   // the stand-in's side of the record
    RecordingEngine        mRecorder;  // the engine behind the probe
};

TEST_F(ProbeEngineTest, PassesEveryCallThroughAndNotesItInTheRecord)
{
    std::string error;
    ASSERT_TRUE(mSection.Create("RecordingEngine.dll", &error)) << error;
    // The same file the probe loads: this binding is the probe's engine.
    ASSERT_TRUE(mRecorder.Bind(mRecorderPath.c_str()));
    mRecorder.Reset();
    const long delays[] = {kFrameDelay};
    mRecorder.SetFrameDelays(delays, 1);
    mRecorder.SetCommandResult(7);
    mRecorder.AskSoundEveryFrame(64, 16, 2);
    // The cover art asked for in SetPort and given back in the command.
    for (long entry : {kREC_SetPort, kREC_Command}) {
        REC_Script art = {};
        art.duringEntry = entry;
        art.code = entry == kREC_SetPort ? kBFReq_GetCoverArt : kBFReq_ReleaseCoverArt;
        art.argKind = kREC_ArgImageRef;
        mRecorder.AddScript(&art);
    }
    ASSERT_NO_FATAL_FAILURE(LoadProbe());

    BFVisualAPI* api = nullptr;
    ASSERT_EQ(0, mGetAPI(kBFVisualAPIVersion, &api, 0));
    ASSERT_NE(nullptr, api);
    Host host;
    BFInstanceRef instance = nullptr;
    EXPECT_EQ(0, api->CreateInstanceFcn(&instance, 5, Host::Callback, &host, kHostText));
    ASSERT_NE(nullptr, instance);
    BFRect rect = {1, 2, 301, 202};
    int port = 0;
    EXPECT_EQ(0, api->SetPortFcn(instance, &port, &rect, kBFOutput_DC));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(kFrameDelay, api->RenderFcn(instance, 9, kBFRender_Frame));
    BFTrackInfo track = {};
    track.size = sizeof(track);
    track.version = 3;
    track.title[0] = L'T';
    EXPECT_EQ(7, api->CommandFcn(instance, kBFMsg_Track, (intptr_t)&track, 0));

    // What reached the engine, as the engine logged it.
    std::vector<REC_Call> created = mRecorder.Calls(kREC_CreateInstance);
    ASSERT_EQ(1u, created.size());
    EXPECT_EQ(5, created[0].arg1);
    EXPECT_EQ(&host, created[0].hostRef);
    EXPECT_STREQ(kHostText, created[0].hostDesc);
    std::vector<REC_Call> ports = mRecorder.Calls(kREC_SetPort);
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ(&port, ports[0].port);
    EXPECT_EQ(instance, ports[0].instance);
    EXPECT_TRUE(ports[0].hasRect);
    EXPECT_EQ(301, ports[0].rect.right);
    EXPECT_EQ((unsigned long)kBFOutput_DC, ports[0].flags);
    std::vector<REC_Call> renders = mRecorder.Calls(kREC_Render);
    ASSERT_EQ(3u, renders.size());
    EXPECT_EQ(9, renders[2].arg1);
    EXPECT_EQ((unsigned long)kBFRender_Frame, renders[2].flags);
    std::vector<REC_Call> commands = mRecorder.Calls(kREC_Command);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(kBFMsg_Track, commands[0].message);
    EXPECT_EQ((intptr_t)&track, commands[0].arg1);
    // The host's answers came back to the engine as they were given.
    std::vector<REC_Call> callbacks = mRecorder.Calls(kREC_Callback);
    ASSERT_EQ(5u, callbacks.size());
    EXPECT_EQ(kBFReq_GetCoverArt, callbacks[0].message);
    EXPECT_EQ(0, callbacks[0].result);
    EXPECT_EQ((const void*)host.cover, callbacks[0].after.image.data);
    EXPECT_EQ(64, callbacks[1].after.sound.waveformCount);
    EXPECT_EQ(kBFReq_ReleaseCoverArt, callbacks[4].message);
    EXPECT_EQ(1, host.released);

    // What the stand-in reads.
    EngineFigures f;
    ASSERT_TRUE(mSection.Read(&f));
    EXPECT_STREQ("Recording Engine", f.engineName);
    EXPECT_STREQ(kHostText, f.hostDesc);
    EXPECT_EQ(1, f.instances);
    EXPECT_EQ(1, f.ports);
    EXPECT_EQ(1, f.portHasRect);
    EXPECT_EQ(202, f.portRect.bottom);
    EXPECT_EQ(3, f.frames);
    EXPECT_EQ(kFrameDelay, f.lastDelay);
    EXPECT_EQ(3 * kFrameDelay, (long)f.delaySum);
    EXPECT_EQ(3, f.soundFrames);
    EXPECT_EQ(64, f.waveCount);
    EXPECT_EQ(16, f.spectrumCount);
    EXPECT_DOUBLE_EQ(0.5, f.peak);
    EXPECT_DOUBLE_EQ(1.5, f.rmsSum);
    EXPECT_DOUBLE_EQ(9.0, f.spectrumMeanSum);
    EXPECT_EQ(1, f.tracks);
    EXPECT_EQ(L'T', f.lastTrack.title[0]);
    EXPECT_EQ(1, f.coverAsks);
    EXPECT_EQ(1, f.coverGiven);
    EXPECT_EQ(kCoverBytes, f.coverSize);
    EXPECT_EQ(1, f.coverBack);
    char program[MAX_PATH];
    DWORD len = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string own(program, len);
    EXPECT_EQ(own.substr(own.find_last_of('\\') + 1), mSection.ProbeProgram());
    EXPECT_EQ(sizeof(void*) * 8, mSection.ProbeWordBits());

    // The table goes back to the engine, and the engine's library with it.
    EXPECT_EQ(0, api->ReleaseInstanceFcn(instance));
    EXPECT_EQ(0, mReleaseAPI(api));
    EXPECT_EQ(0, mRecorder.TablesOut());
    EXPECT_EQ(0, mRecorder.LiveInstances());
    HMODULE engine = mRecorder.lib;
    mRecorder.lib = nullptr;
    FreeLibrary(engine);
    EXPECT_EQ(nullptr, GetModuleHandleW(Widen(mRecorderPath).c_str())) << "the probe still holds the engine";
}

TEST_F(ProbeEngineTest, RunsNoEngineButTheNamedOneBesideIt)
{
    // Another engine where a path in the record could lead.
    mDir.MakeFolder("elsewhere");
    Copy(mDir, RECORDING_ENGINE_DLL, "elsewhere\\Other.dll");
    // The engine file each record names (null: no record is named in the environment).
    const char* const engineFiles[] = {nullptr, "elsewhere\\Other.dll", "..\\RecordingEngine.dll",
                                       "C:RecordingEngine.dll", "Missing.dll", ""};
    ASSERT_NO_FATAL_FAILURE(LoadProbe());
    for (const char* file : engineFiles) {
        SCOPED_TRACE(file != nullptr ? std::string("\"") + file + "\"" : std::string("no record"));
        std::string error;
        if (file != nullptr) {
            ASSERT_TRUE(mSection.Create(file, &error)) << error;
        }
        BFVisualAPI* api = reinterpret_cast<BFVisualAPI*>(1);
        EXPECT_EQ(kBFErrNotAvailable, mGetAPI(kBFVisualAPIVersion, &api, 0));
        EXPECT_EQ(nullptr, api);
        EXPECT_EQ(nullptr, GetModuleHandleW(Widen(mDir.PathOf("elsewhere\\Other.dll")).c_str()));
        mSection.Close();
    }
    // A record of another layout is not used by either side.
    std::string error;
    ASSERT_TRUE(mSection.Create("RecordingEngine.dll", &error)) << error;
    char name[96];
    DWORD len = GetEnvironmentVariableA(kEngineFiguresVariable, name, sizeof(name));
    ASSERT_TRUE(len > 0 && len < sizeof(name));
    HANDLE section = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
    ASSERT_NE(nullptr, section);
    uint32_t* header = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(nullptr, header);
    header[1] = sizeof(EngineFiguresRecord) + 8;
    BFVisualAPI* api = nullptr;
    EXPECT_EQ(kBFErrNotAvailable, mGetAPI(kBFVisualAPIVersion, &api, 0));
    EXPECT_EQ(nullptr, api);
    EngineFigures f;
    EXPECT_FALSE(mSection.Read(&f));
    UnmapViewOfFile(header);
    CloseHandle(section);
}

}  // namespace
