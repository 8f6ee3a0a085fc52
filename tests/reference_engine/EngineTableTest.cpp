// The library's exports and table, and instances: what every host relies on before a
// single frame is drawn.
#include "EngineFixture.h"

#include <string.h>

#include "BFError.h"
#include "TestImages.h"

TEST_F(EngineTest, TableFillsTheWordsHostsUse)
{
    // The ASSERT lines stop the test before a null description or name is dereferenced. The EXPECT
    // lines after them go on, so a single run reports all the function entries that are null.
    ASSERT_NE(api->EngineDesc, nullptr);
    ASSERT_NE(api->EngineDesc->displayName, nullptr);
    EXPECT_STREQ(api->EngineDesc->displayName, "Polar Lights Reference");
    EXPECT_NE(api->CreateInstanceFcn, nullptr);
    EXPECT_NE(api->ReleaseInstanceFcn, nullptr);
    EXPECT_NE(api->SetPortFcn, nullptr);
    EXPECT_NE(api->StopOutputFcn, nullptr);
    EXPECT_NE(api->RenderFcn, nullptr);
    EXPECT_NE(api->CommandFcn, nullptr);
}

TEST_F(EngineTest, OtherVersionsAndNullOutputsAreRefused)
{
    // Rows 13 and 15 sit on either side of the accepted version 14, so the engine has to match it
    // exactly and not just accept anything newer or older. The last row asks for the right version
    // but passes no output, which has an error of its own.
    struct {
        long version;
        bool giveOut;
        long want;
    } cases[] = {
        { 13, true, kBFErrUnsupported },
        { 15, true, kBFErrUnsupported },
        { 0, true, kBFErrUnsupported },
        { kBFVisualAPIVersion, false, kBFErrBadParam },
    };
    for (const auto& c : cases) {
        // The output starts as a non-null value that is never dereferenced. Started as null, it
        // would pass the check below even if a refusal left it untouched; this way the engine must
        // have cleared it.
        BFVisualAPI* table = reinterpret_cast<BFVisualAPI*>(0x1);
        long result = engine.GetAPI(c.version, c.giveOut ? &table : nullptr, 0);
        EXPECT_EQ(result, c.want) << "version " << c.version;
        if (c.giveOut) {
            EXPECT_EQ(table, nullptr) << "version " << c.version;
        }
    }
    BFVisualAPI* again = nullptr;
    EXPECT_EQ(engine.GetAPI(kBFVisualAPIVersion, &again, 0), 0);
    // A second request must return the table already held in api, not a new one. The release that
    // follows balances this request.
    EXPECT_EQ(again, api);
    EXPECT_EQ(engine.ReleaseAPI(again), 0);
    BFVisualAPI foreign = {};
    EXPECT_EQ(engine.ReleaseAPI(&foreign), kBFErrBadParam);
    EXPECT_EQ(engine.ReleaseAPI(nullptr), kBFErrBadParam);
}

TEST_F(EngineTest, InstancesAreDistinctAndAnswerOnlyWhileLive)
{
    // Both instances get the same host reference, so what tells them apart must come from the
    // engine and not from the host.
    FakeHost host;
    BFInstanceRef a = Make(host);
    BFInstanceRef b = Make(host);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);

    EXPECT_EQ(api->CreateInstanceFcn(nullptr, 0, FakeHost::Callback, &host, FakeHost::kITunesDesc),
              kBFErrBadParam);

    Release(a);
    // A released or foreign handle takes nothing and draws nothing.
    int dummy = 0;
    // The address of dummy is readable memory that no engine call returned, so a handle has to be
    // recognised by more than being non-null. Command and render answer 0, as for nothing done,
    // while the other three calls report a bad parameter.
    for (BFInstanceRef bad : { (BFInstanceRef) nullptr, (BFInstanceRef)&dummy }) {
        EXPECT_EQ(api->CommandFcn(bad, kBFMsg_Refresh, 0, 0), 0);
        EXPECT_EQ(api->RenderFcn(bad, 0, kBFRender_Frame), 0);
        EXPECT_EQ(api->SetPortFcn(bad, nullptr, nullptr, 0), kBFErrBadParam);
        EXPECT_EQ(api->StopOutputFcn(bad), kBFErrBadParam);
        EXPECT_EQ(api->ReleaseInstanceFcn(bad), kBFErrBadParam);
    }
    // The remaining instance still takes the message, so neither the release of its neighbour nor
    // the bad handles disturbed it.
    EXPECT_EQ(Send(b, kBFMsg_Refresh), 1);
}

TEST_F(EngineTest, InstanceWithoutCallbackStillDraws)
{
    // FakeHost::Create always passes its Callback, so this instance is made straight from the
    // table and put into made by hand.
    BFInstanceRef inst = nullptr;
    ASSERT_EQ(api->CreateInstanceFcn(&inst, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(inst, nullptr);
    made.push_back(inst);
    TestCanvas canvas(160, 120);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    // A new canvas is filled with 0x00FF00FF. With tolerance 0, a count of zero means that a
    // single frame painted over every pixel.
    EXPECT_EQ(canvas.CountNear(kWhole, 0x00FF00FF, 0), 0) << "the canvas was not drawn over";
    EXPECT_EQ(Send(inst, kBFMsg_Key, 'F', 0), 1);   // no host to ask: taken, nothing called
}

TEST_F(EngineTest, TwoInstancesDrawTheirOwnPortsWithTheirOwnHosts)
{
    FakeHost loudHost, quietHost;
    // Each host has something the other lacks: loud sound here, a coloured cover there. If the
    // engine mixed up hosts or canvases, one of the checks below would show it.
    loudHost.sound = FakeSound::kLoud;
    quietHost.sound = FakeSound::kSilence;
    quietHost.cover = MakeBmp(64, 64, 0x00E67814);
    BFInstanceRef loud = Make(loudHost);
    BFInstanceRef quiet = Make(quietHost);
    TestCanvas loudCanvas(320, 240), quietCanvas(320, 240);
    ASSERT_EQ(GiveCanvas(loud, loudCanvas), 0);
    ASSERT_EQ(GiveCanvas(quiet, quietCanvas), 0);

    DWORD start = GetTickCount();
    // Sleeping 15 ms a round allows at most about 40 rounds in 600 ms, so expecting more than 10
    // sound requests leaves room for a slow machine.
    while (GetTickCount() - start < 600) {
        api->RenderFcn(loud, 0, kBFRender_Frame | kBFRender_NoWindow);
        api->RenderFcn(quiet, 0, kBFRender_Frame | kBFRender_NoWindow);
        Sleep(15);
    }
    // Each host was asked only by its own instance, and each canvas shows its own music.
    EXPECT_GT(loudHost.Count(kBFReq_GetSoundData), 10);
    EXPECT_GT(quietHost.Count(kBFReq_GetSoundData), 10);
    // The cover is asked for once and not with each frame, even in the loud instance, whose host
    // answered that request with an error.
    EXPECT_EQ(loudHost.Count(kBFReq_GetCoverArt), 1);
    EXPECT_EQ(quietHost.Count(kBFReq_GetCoverArt), 1);
    EXPECT_GT(loudCanvas.CountLit(kLowerPart), quietCanvas.CountLit(kLowerPart) + 500);
    EXPECT_GT(quietCanvas.CountNear(kCoverCorner, 0x00E67814), 400);
    EXPECT_EQ(loudCanvas.CountNear(kCoverCorner, 0x00E67814), 0);

    // Releasing one leaves the other drawing.
    Release(loud);
    // Earlier frames already cover this canvas, so it is filled with the marker colour again; only
    // a frame drawn after the release can remove it.
    quietCanvas.Fill(0x00FF00FF);
    api->RenderFcn(quiet, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_EQ(quietCanvas.CountNear(kWhole, 0x00FF00FF, 0), 0);
}

TEST(EngineLibraryTest, LoadsAndUnloadsRepeatedlyWithInstancesEachTime)
{
    // Each load is a fresh module for the hosts that unload the engine when idle.
    for (int i = 0; i < 25; ++i) {
        ReferenceEngine engine;
        ASSERT_TRUE(engine.Load()) << "load " << i;
        FakeHost host;
        BFInstanceRef inst = host.Create(engine.api);
        ASSERT_NE(inst, nullptr);
        TestCanvas canvas(64, 48);
        BFRect rect = { 0, 0, 64, 48 };
        engine.api->SetPortFcn(inst, canvas.DC(), &rect, kBFOutput_DC);
        engine.api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        // The instance goes before Unload, because this function and the table that holds it
        // belong to the module being unloaded.
        engine.api->ReleaseInstanceFcn(inst);
        engine.Unload();
    }
    // The lookup by name finds a module only while it is loaded, so null here shows that none of
    // the 25 rounds left a load behind.
    EXPECT_EQ(GetModuleHandleW(L"PolarLightsReference.dll"), nullptr);
}

TEST(EngineLibraryTest, TwoCopiesLoadedAtOnceDrawSideBySide)
{
    // A second copy of the library (as two players' installations in one process would
    // load) is a module of its own; neither may disturb the other.
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // Loading the same path twice would return the same module with a higher reference count, so
    // the second copy needs a file of its own. The process id keeps test processes running at the
    // same time from sharing that file.
    std::wstring copy = std::wstring(temp) + L"PolarLightsReference_copy" +
                        std::to_wstring(GetCurrentProcessId()) + L".dll";
    ASSERT_TRUE(CopyFileW(doubles::NativePath(REFERENCE_ENGINE_DLL).c_str(), copy.c_str(), FALSE));

    ReferenceEngine first;
    ASSERT_TRUE(first.Load());
    HMODULE second = LoadLibraryW(copy.c_str());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first.lib);
    auto getAPI = reinterpret_cast<BFGetVisualAPIProc>(
        reinterpret_cast<void*>(GetProcAddress(second, BF_GET_VISUAL_API_NAME)));
    ASSERT_NE(getAPI, nullptr);
    BFVisualAPI* secondAPI = nullptr;
    ASSERT_EQ(getAPI(kBFVisualAPIVersion, &secondAPI, 0), 0);
    ASSERT_NE(secondAPI, first.api);

    FakeHost hostA, hostB;
    // hostA keeps the default silence, which is why canvasB must end up with more lit pixels in
    // the lower part.
    hostB.sound = FakeSound::kLoud;
    BFInstanceRef a = hostA.Create(first.api);
    BFInstanceRef b = hostB.Create(secondAPI);
    TestCanvas canvasA(160, 120), canvasB(160, 120);
    BFRect rect = { 0, 0, 160, 120 };
    first.api->SetPortFcn(a, canvasA.DC(), &rect, kBFOutput_DC);
    secondAPI->SetPortFcn(b, canvasB.DC(), &rect, kBFOutput_DC);
    for (int i = 0; i < 20; ++i) {
        first.api->RenderFcn(a, 0, kBFRender_Frame | kBFRender_NoWindow);
        secondAPI->RenderFcn(b, 0, kBFRender_Frame | kBFRender_NoWindow);
        Sleep(10);
    }
    EXPECT_EQ(canvasA.CountNear(kWhole, 0x00FF00FF, 0), 0);
    EXPECT_EQ(canvasB.CountNear(kWhole, 0x00FF00FF, 0), 0);
    EXPECT_GT(canvasB.CountLit(kLowerPart), canvasA.CountLit(kLowerPart) + 100);
    // A table is given back only to the copy that gave it.
    EXPECT_NE(first.ReleaseAPI(secondAPI), 0);

    // Teardown runs from the inside out: instances, then the table, then the module, since each
    // release call is code inside that module. The file is deleted last, because Windows does not
    // delete a DLL that is still loaded.
    secondAPI->ReleaseInstanceFcn(b);
    first.api->ReleaseInstanceFcn(a);
    auto releaseAPI = reinterpret_cast<BFReleaseVisualAPIProc>(
        reinterpret_cast<void*>(GetProcAddress(second, BF_RELEASE_VISUAL_API_NAME)));
    EXPECT_EQ(releaseAPI(secondAPI), 0);
    FreeLibrary(second);
    first.Unload();
    DeleteFileW(copy.c_str());
}
