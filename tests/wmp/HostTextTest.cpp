// The host text the engine gets depends on the executable's name: a process named
// wmplayer.exe (any letter case) is Media Player, any other is Media Center. This test
// program is the other name; a copy of it named WmPlayer.exe runs one test as a child.
#include <fstream>
#include <string>

#include "PlayerFixture.h"
#include "TempFolder.h"

namespace {

const char kChildResultVar[] = "POLAR_WMP_HOST_TEXT_FILE";

std::string PlayerText()
{
    return std::string("TARG=\"WMP\" Name=\"Windows Media Player\" Real=1 FS=2 Kybd=0 Mous=1 HAud=1") +
           std::string(26, ' ');
}

std::string CenterText()
{
    return std::string("TARG=\"WMC\" Name=\"Windows Media Center\" Real=1 FS=0 Kybd=0 Mous=0 HAud=1 nGUI=1") +
           std::string(19, ' ');
}

class HostTextTest : public PlayerTest {
protected:
    // The host text of the instance the first window makes.
    std::string FirstHostText()
    {
        IWMPEffects2* fx = NewEffects();
        if (fx == nullptr)
            return std::string();
        mLeft.push_back(fx);
        TimedLevel block = Levels(128, 128, 0, 0);
        EXPECT_EQ(S_OK, fx->Create(mVis));
        EXPECT_EQ(S_OK, fx->RenderWindowed(&block, FALSE));
        std::vector<REC_Call> made = Calls(kREC_CreateInstance);
        if (made.size() != 1) {
            ADD_FAILURE() << "instances made: " << made.size();
            return std::string();
        }
        return made[0].hostDesc;
    }
};

TEST_F(HostTextTest, AnotherProcessNameGetsTheMediaCenterText)
{
    ASSERT_EQ(97u, CenterText().size());
    EXPECT_EQ(CenterText(), FirstHostText());
}

// Run only as the child of the test below.
TEST_F(HostTextTest, ChildReportsItsHostText)
{
    const char* resultFile = getenv(kChildResultVar);
    if (resultFile == nullptr)
        GTEST_SKIP() << "runs as the child of ProcessNamedWmplayerGetsTheMediaPlayerText";
    std::string text = FirstHostText();
    std::ofstream out(resultFile, std::ios::binary);
    out << text;
}

TEST(HostTextProcessTest, ProcessNamedWmplayerGetsTheMediaPlayerText)
{
    ASSERT_EQ(97u, PlayerText().size());
    TempFolder folder;
    wchar_t self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::wstring copy = Widen(folder.PathOf("WmPlayer.exe"));
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    const std::string resultFile = folder.PathOf("hosttext.txt");
    ASSERT_TRUE(SetEnvironmentVariableA(kChildResultVar, resultFile.c_str()));

    long code = RunProcess(L"\"" + copy + L"\" --gtest_filter=HostTextTest.ChildReportsItsHostText", 90000);
    SetEnvironmentVariableA(kChildResultVar, nullptr);
    EXPECT_EQ(0, code);
    std::string text;
    ASSERT_TRUE(TempFolder::ReadAll(resultFile, &text));
    EXPECT_EQ(PlayerText(), text);
    DeleteFileW(copy.c_str());
}

}  // namespace
