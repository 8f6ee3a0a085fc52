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
    // 64-bit: the handler moves to the next 8-byte boundary and the words after the
    // reference follow 12 bytes later; the record ends at 128.
    constexpr bool k64 = sizeof(void*) == 8;
    constexpr int kSize = k64 ? 128 : 112;
    constexpr int kHandler = k64 ? 80 : 76;
    constexpr int s = k64 ? 12 : 0;
    EXPECT_EQ(k64 ? 144u : 124u, info.messageInfoSize);

    unsigned char want[128] = {0};
    const char name[] = "Polar Lights";
    want[0] = 12;
    std::memcpy(want + 1, name, 12);
    want[64] = 8;                                                        // options
    want[68] = 'k'; want[69] = 'o'; want[70] = 'o'; want[71] = 'h';      // "hook", little-endian
    want[72] = 1; want[73] = 0; want[74] = 0x80; want[75] = 0;           // version 1.0, stage 0x80
    want[s + 84] = want[s + 85] = want[s + 86] = want[s + 87] = 0xFF;    // timeBetweenDataInMS
    want[s + 88] = 2;                                                    // waveform channels
    want[s + 92] = 2;                                                    // spectrum channels
    want[s + 96] = 200;                                                  // minWidth
    want[s + 98] = 100;                                                  // minHeight
    want[s + 100] = 0xFF; want[s + 101] = 0x7F;                          // maxWidth 32767
    want[s + 102] = 0xFF; want[s + 103] = 0x7F;                          // maxHeight 32767
    want[s + 104] = 8;                                                   // min full-screen depth
    want[s + 106] = 32;                                                  // max full-screen depth

    const unsigned char* got = reinterpret_cast<const unsigned char*>(&info.u.registerVisualPluginMessage);
    for (int i = 0; i < kSize; i++) {
        if (i >= kHandler && i < kHandler + int(sizeof(void*)))
            continue;  // the handler's address, checked below
        EXPECT_EQ(want[i], got[i]) << "byte " << i;
    }
    static_assert(sizeof(PlayerMessageInfo) == (k64 ? 16 : 12) + kSize, "the record above is the whole union");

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
