// The export and the registration record the player receives.
#include "PluginFixture.h"

namespace {

TEST_F(PluginTest, InitRegistersTheVisualizerWithExactlyTheseBytes)
{
    std::vector<FakePlayerCall> calls = mPlayer.Calls(kPlayerRegisterVisualPluginMessage);
    ASSERT_EQ(1u, calls.size());
    const PlayerMessageInfo& info = calls[0].info;
    EXPECT_EQ(&mPlayer, calls[0].cookie);
    EXPECT_EQ(10u, info.messageMajorVersion);
    EXPECT_EQ(5u, info.messageMinorVersion);
    EXPECT_EQ(124u, info.messageInfoSize);

    unsigned char want[112] = {0};
    const char name[] = "Polar Lights";
    want[0] = 12;
    std::memcpy(want + 1, name, 12);
    want[64] = 8;                                                        // options
    want[68] = 'k'; want[69] = 'o'; want[70] = 'o'; want[71] = 'h';      // "hook", little-endian
    want[72] = 1; want[73] = 0; want[74] = 0x80; want[75] = 0;           // version 1.0, stage 0x80
    want[84] = want[85] = want[86] = want[87] = 0xFF;                    // timeBetweenDataInMS
    want[88] = 2;                                                        // waveform channels
    want[92] = 2;                                                        // spectrum channels
    want[96] = 200;                                                      // minWidth
    want[98] = 100;                                                      // minHeight
    want[100] = 0xFF; want[101] = 0x7F;                                  // maxWidth 32767
    want[102] = 0xFF; want[103] = 0x7F;                                  // maxHeight 32767
    want[104] = 8;                                                       // min full-screen depth
    want[106] = 32;                                                      // max full-screen depth

    const unsigned char* got = reinterpret_cast<const unsigned char*>(&info.u.registerVisualPluginMessage);
    for (int i = 0; i < 112; i++) {
        if (i >= 76 && i < 80)
            continue;  // the handler's address, checked below
        EXPECT_EQ(want[i], got[i]) << "byte " << i;
    }
    static_assert(sizeof(PlayerMessageInfo) == 12 + 112, "the record above is the whole union");

    // The entry point's message itself is not answered: its outputs stay as the player set them.
    EXPECT_EQ(0x5EEDu, mPlayer.mLastMain.options);
    EXPECT_EQ(reinterpret_cast<void*>(0x5EED0000), mPlayer.mLastMain.refCon);

    // The handler lies inside the plug-in's own image.
    EXPECT_TRUE(InModule(mPlayer.Module(), reinterpret_cast<void*>(info.u.registerVisualPluginMessage.handler)));
}

TEST_F(PluginTest, EntryPointAnswersByMessage)
{
    struct Case {
        char code[5];
        long want;
    } cases[] = {
        {"abcd", -4},
        {"null", -4},
        {"clr ", 0},   // runs the shutdown registry; nothing is registered, so it just succeeds
    };
    for (const Case& c : cases) {
        mPlayer.ClearCalls();
        EXPECT_EQ(c.want, mPlayer.Main(ITFourCC(c.code))) << c.code;
        EXPECT_TRUE(mPlayer.Calls().empty()) << c.code << " must not call the player";
    }
}

TEST_F(PluginTest, RegistrationStatusIsPassedBack)
{
    const long statuses[] = {-50, -108, 1};
    for (long status : statuses) {
        mPlayer.mRegisterStatus = status;
        EXPECT_EQ(status, mPlayer.Main(kPluginInitMessage));
    }
}

TEST(PluginExport, OnlyTheEntryPointIsExportedUndecorated)
{
    HMODULE lib = LoadLibraryW(doubles::NativePath(POLAR_ITUNES_DLL).c_str());
    ASSERT_NE(nullptr, lib);
    const BYTE* base = reinterpret_cast<const BYTE*>(lib);
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(0u, dir.VirtualAddress);
    const IMAGE_EXPORT_DIRECTORY* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    ASSERT_EQ(1u, exp->NumberOfNames);
    const DWORD* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
    EXPECT_STREQ("iTunesPluginMain", reinterpret_cast<const char*>(base + names[0]));
    FreeLibrary(lib);
}

}  // namespace
