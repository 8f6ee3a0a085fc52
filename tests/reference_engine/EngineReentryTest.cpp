// Hosts that call the engine again from inside a call-back: the engine must survive
// each of these and behave sensibly, since a crash would take the player down.
#include "EngineFixture.h"

TEST_F(EngineTest, HostReleasingTheInstanceWhileAskedForSound)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(160, 120);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    canvas.Fill(0x00FF00FF);

    bool released = false;
    host.onRequest = [&](long inCode, long) {
        if (inCode == kBFReq_GetSoundData && !released) {
            released = true;
            Release(inst);
        }
    };
    size_t before = host.requests.size();
    long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    EXPECT_TRUE(released);
    EXPECT_GE(delay, 0);
    EXPECT_EQ(host.requests.size(), before + 1) << "nothing asked after the release";
    EXPECT_EQ(canvas.CountNear(kWhole, 0x00FF00FF, 0), 160 * 120) << "a released instance draws nothing";
}

TEST_F(EngineTest, HostReleasingTheInstanceWhileAskedForFullScreen)
{
    FakeHost host;
    BFInstanceRef inst = Make(host);
    host.onRequest = [&](long inCode, long) {
        if (inCode == kBFReq_SetFullscreen)
            Release(inst);
    };
    EXPECT_EQ(Send(inst, kBFMsg_Key, 'F', 0), 1);
    EXPECT_EQ(host.Count(kBFReq_SetFullscreen), 1);
}

TEST_F(EngineTest, HostAnsweringFullScreenWithAFullScreenPortAndAFrame)
{
    // Like a player that switches at once: inside "FSHt" it hands over its full-screen
    // port and draws a frame there before the key call returns.
    FakeHost host;
    BFInstanceRef inst = Make(host);
    TestCanvas windowed(160, 120), fullscreen(320, 240);
    ASSERT_EQ(GiveCanvas(inst, windowed), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    host.onRequest = [&](long inCode, intptr_t inArg1) {
        if (inCode != kBFReq_SetFullscreen)
            return;
        TestCanvas& target = inArg1 ? fullscreen : windowed;
        GiveCanvas(inst, target, inArg1 ? kBFOutput_Fullscreen : 0);
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    };
    ASSERT_EQ(Send(inst, kBFMsg_Key, 'F', 0), 1);
    EXPECT_EQ(fullscreen.CountNear(kWhole, 0x00FF00FF, 0), 0);

    // Now in full screen, the same key asks to leave it.
    windowed.Fill(0x00FF00FF);
    ASSERT_EQ(Send(inst, kBFMsg_Key, 'F', 0), 1);
    std::vector<FakeRequest> asked = host.Of(kBFReq_SetFullscreen);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].arg1, 1);
    EXPECT_EQ(asked[1].arg1, 0);
    EXPECT_EQ(windowed.CountNear(kWhole, 0x00FF00FF, 0), 0);
}

TEST_F(EngineTest, HostDrawingOrDroppingThePortFromInsideARequest)
{
    struct {
        const char* what;
        long during;   // the request the host misbehaves in
        int action;    // 0: render again, 1: stop output, 2: null port, 3: new port
    } cases[] = {
        { "render inside GArt", kBFReq_GetCoverArt, 0 },
        { "render inside GetS", kBFReq_GetSoundData, 0 },
        { "stop output inside GetS", kBFReq_GetSoundData, 1 },
        { "null port inside GArt", kBFReq_GetCoverArt, 2 },
        { "smaller port inside GetS", kBFReq_GetSoundData, 3 },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.sound = FakeSound::kLoud;
        BFInstanceRef inst = Make(host);
        TestCanvas canvas(200, 150), other(100, 80);
        ASSERT_EQ(GiveCanvas(inst, canvas), 0);
        int nested = 0;
        host.onRequest = [&](long inCode, long) {
            if (inCode != c.during || nested++ > 0)
                return;
            switch (c.action) {
                case 0: api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow); break;
                case 1: api->StopOutputFcn(inst); break;
                case 2: api->SetPortFcn(inst, nullptr, nullptr, kBFOutput_Window); break;
                case 3: GiveCanvas(inst, other); break;
            }
        };
        long delay = api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
        EXPECT_GE(delay, 0) << c.what;
        EXPECT_LE(delay, 17) << c.what;
        EXPECT_EQ(nested, 1) << c.what;
        long untouched = canvas.CountNear(kWhole, 0x00FF00FF, 0);
        switch (c.action) {
            case 0:   // the inner call draws nothing, the outer frame is whole
                EXPECT_EQ(untouched, 0) << c.what;
                EXPECT_EQ(host.Count(kBFReq_GetSoundData), 1) << c.what;
                break;
            case 1:
            case 2:
                EXPECT_EQ(untouched, 200 * 150) << c.what;
                break;
            case 3:
                EXPECT_EQ(untouched, 200 * 150) << c.what;
                EXPECT_EQ(other.CountNear(kWhole, 0x00FF00FF, 0), 0) << c.what;
                break;
        }
        Release(inst);
    }
}
