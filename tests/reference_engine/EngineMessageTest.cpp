// Messages: which ones the engine takes (nonzero) and which it leaves to the player (0),
// the full-screen requests its keys make, and what clicks, nudges and the look key do
// to the picture.
#include "EngineFixture.h"

namespace {

// The "unknown message" row sends this code and expects 0, so it must stay different from every
// message code the engine handles.
const long kUnknown = bf_fourcc("Abcd");

// Packs a point into a mouse message's first argument, the vertical position in the upper 16 bits
// and the horizontal in the lower. Where(100, 50) gives 0x00320064. The mask keeps the sign bits
// of a negative inH out of the vertical half; a negative inV survives as the signed upper half,
// which the "left click above" row relies on.
long Where(long inH, long inV)
{
    return (inV << 16) | (inH & 0xFFFF);
}

}  // namespace

// All rows go to one instance in table order, so each message meets the state the earlier ones
// left behind, such as a changed look or a new track.
TEST_F(EngineTest, MessagesTakenAndLeftToThePlayer)
{
    BFTrackInfo track = Track(L"Title", L"Artist", L"Album");
    BFTrackInfo shortRecord = track;
    shortRecord.size = 1000;   // too short to hold the album
    BFTrackInfo unterminated = track;   // every unit of every text set, no terminator
    // Overwrites the last unit of each array too, so only the array length can end the engine's
    // reading of these texts.
    for (int i = 0; i < kBFTrackTextUnits; ++i)
        unterminated.title[i] = unterminated.artist[i] = unterminated.album[i] = L'W';
    struct {
        const char* what;
        long message;
        intptr_t arg1, arg2;
        long want;
    } cases[] = {
        { "Space", kBFMsg_Key, ' ', 0, 1 },
        { "Space with Shift", kBFMsg_Key, ' ', kBFEvent_Shift, 1 },
        { "Control+Space", kBFMsg_Key, ' ', kBFEvent_Control, 0 },
        { "a letter", kBFMsg_Key, 'a', 0, 0 },
        { "Enter", kBFMsg_Key, 0x0D, 0, 0 },
        { "Alt+F", kBFMsg_Key, 'F', kBFEvent_Alt, 0 },
        { "Command+f", kBFMsg_Key, 'f', kBFEvent_Command, 0 },
        { "Escape while windowed", kBFMsg_Key, 0x1B, 0, 0 },
        { "left click inside", kBFMsg_Mouse, Where(100, 50), kBFEvent_LeftButton, 1 },
        { "double click inside", kBFMsg_Mouse, Where(10, 10), kBFEvent_DoubleClick, 1 },
        { "right click", kBFMsg_Mouse, Where(100, 50), kBFEvent_RightButton, 0 },
        { "left click outside", kBFMsg_Mouse, Where(500, 50), kBFEvent_LeftButton, 0 },
        { "left click above", kBFMsg_Mouse, Where(100, -5), kBFEvent_LeftButton, 0 },
        { "joystick right", kBFMsg_Joystick, kBFJoystickID, kBFJoyRight, 1 },
        { "joystick up", kBFMsg_Joystick, kBFJoystickID, kBFJoyUp, 1 },
        { "joystick left", kBFMsg_Joystick, kBFJoystickID, kBFJoyLeft, 1 },
        { "joystick down", kBFMsg_Joystick, kBFJoystickID, kBFJoyDown, 1 },
        { "joystick 45 degrees", kBFMsg_Joystick, kBFJoystickID, 45, 0 },
        { "another joystick", kBFMsg_Joystick, 0x820000, kBFJoyRight, 0 },
        { "track", kBFMsg_Track, (intptr_t)&track, 0, 1 },
        { "track without record", kBFMsg_Track, 0, 0, 0 },
        { "track record too short", kBFMsg_Track, (intptr_t)&shortRecord, 0, 0 },
        { "track texts without terminator", kBFMsg_Track, (intptr_t)&unterminated, 0, 1 },
        { "refresh", kBFMsg_Refresh, 0, 0, 1 },
        { "unknown message", kUnknown, 1, 2, 0 },
    };
    FakeHost host;
    BFInstanceRef inst = Make(host);
    // This size decides the mouse rows: (100, 50) and (10, 10) lie inside 320 x 240, x = 500 is
    // past the right edge and y = -5 is above the top.
    TestCanvas canvas(320, 240);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    for (const auto& c : cases) {
        EXPECT_EQ(Send(inst, c.message, c.arg1, c.arg2), c.want) << c.what;
        // A frame after each message makes the engine also draw with what it just accepted, the
        // texts without terminator among them.
        api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    }
    // Counts over the whole run, so it covers Escape while windowed and the F keys held with Alt
    // or Command.
    EXPECT_EQ(host.Count(kBFReq_SetFullscreen), 0) << "none of these asks for full screen";
}

// The argument asked for is the state wanted, the opposite of the port's kBFOutput_Fullscreen
// flag: 1 to enter, 0 to leave. The host description decides whether the keys count at all; in the
// Media Center rows they are left untaken and no request is made.
TEST_F(EngineTest, FullScreenKeysAskTheHostForTheOtherState)
{
    struct {
        const char* what;
        const char* desc;
        unsigned long portFlags;
        long key;
        long wantTaken;
        int wantRequests;
        long wantArg;   // "FSHt" argument when asked
    } cases[] = {
        { "F windowed", FakeHost::kITunesDesc, kBFOutput_Window, 'F', 1, 1, 1 },
        { "f windowed", FakeHost::kITunesDesc, kBFOutput_Window, 'f', 1, 1, 1 },
        { "F full screen", FakeHost::kITunesDesc, kBFOutput_Window | kBFOutput_Fullscreen, 'F', 1, 1, 0 },
        { "Escape full screen", FakeHost::kITunesDesc, kBFOutput_Window | kBFOutput_Fullscreen, 0x1B, 1, 1, 0 },
        { "F on a DC", FakeHost::kITunesDesc, kBFOutput_DC, 'F', 1, 1, 1 },
        { "F where the host has no full screen", FakeHost::kMediaCenterDesc, kBFOutput_Window, 'F', 0, 0, 0 },
        { "Escape where the host has no full screen", FakeHost::kMediaCenterDesc,
          kBFOutput_Window | kBFOutput_Fullscreen, 0x1B, 0, 0, 0 },
    };
    TestWindow window(200, 150);
    TestCanvas canvas(200, 150);
    for (const auto& c : cases) {
        // A new host for each row starts with an empty request list, so the counts below belong to
        // this row's key alone.
        FakeHost host;
        host.fullscreenResult = -55010;   // a refusal does not make the key untaken
        BFInstanceRef inst = Make(host, c.desc);
        void* port = (c.portFlags & kBFOutput_DC) ? (void*)canvas.DC() : (void*)window.Wind();
        ASSERT_EQ(api->SetPortFcn(inst, port, nullptr, c.portFlags), 0) << c.what;
        EXPECT_EQ(Send(inst, kBFMsg_Key, c.key, 0), c.wantTaken) << c.what;
        std::vector<FakeRequest> asked = host.Of(kBFReq_SetFullscreen);
        ASSERT_EQ((int)asked.size(), c.wantRequests) << c.what;
        // Rows that want no request have no first element to look at.
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].arg1, c.wantArg) << c.what;
        }
        Release(inst);
    }
}

// The steps build on each other: the nudges start from where the click left the curtains, and the
// look is changed on the picture that results.
TEST_F(EngineTest, ClicksAndNudgesMoveTheCurtainsAndSpaceChangesTheLook)
{
    FakeHost host;
    host.sound = FakeSound::kLoud;
    BFInstanceRef inst = Make(host);
    TestCanvas canvas(320, 240);
    ASSERT_EQ(GiveCanvas(inst, canvas), 0);
    // Regions are fractions of the canvas in the order left, top, right, bottom. On 320 x 240
    // leftSky covers columns 0 to 96 and rows 24 to 144; the middle is left out so that the two
    // sides differ clearly.
    const Region leftSky = { 0.0, 0.1, 0.3, 0.6 }, rightSky = { 0.7, 0.1, 1.0, 0.6 };

    // Curtains are tallest at their centre: a click near the left edge lights the left.
    ASSERT_EQ(Send(inst, kBFMsg_Mouse, Where(20, 150), kBFEvent_LeftButton), 1);
    RunFor(inst, 0.4);
    double left = canvas.MeanBrightness(leftSky), right = canvas.MeanBrightness(rightSky);
    // The margin of 5 keeps a nearly even picture from passing as turned to one side.
    EXPECT_GT(left, right + 5) << "left " << left << " right " << right;

    // Nudged to the right far enough, the picture turns the other way.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Send(inst, kBFMsg_Joystick, kBFJoystickID, kBFJoyRight), 1);
    RunFor(inst, 0.4);
    left = canvas.MeanBrightness(leftSky);
    right = canvas.MeanBrightness(rightSky);
    EXPECT_GT(right, left + 5) << "left " << left << " right " << right;

    // The second look mirrors the sky in a lake: the ground below the horizon changes.
    const Region lake = { 0.0, 0.74, 1.0, 0.80 };
    // The next frame overwrites the canvas, so the old look is copied first. Only one frame is
    // drawn in between, which keeps the animation's own movement small beside the change of look.
    TestCanvas before(320, 240);
    BitBlt(before.DC(), 0, 0, 320, 240, canvas.DC(), 0, 0, SRCCOPY);
    ASSERT_EQ(Send(inst, kBFMsg_Key, ' ', 0), 1);
    api->RenderFcn(inst, 0, kBFRender_Frame | kBFRender_NoWindow);
    // At least a quarter of the strip has to change, so a few moving pixels are not enough.
    EXPECT_GT(canvas.CountDifferent(before, lake), before.PixelsIn(lake) / 4);
}
