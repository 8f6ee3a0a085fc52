// The stand-ins refuse bad input with a message that says what is wrong and a non-zero
// exit code, before they install anything or load a plug-in.
#include <gtest/gtest.h>

#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "WavFiles.h"
#include "NativeText.h"

namespace {

struct StandIn {
    const char* name;
    const char* exe;
};

// The list depends on the build: the second program joins only where its path macro is defined.
std::vector<StandIn> StandIns()
{
    std::vector<StandIn> out = {{"iTunesStandIn", ITUNES_STANDIN_EXE}};
#ifdef WMP_STANDIN_EXE
    out.push_back({"wmplayer", WMP_STANDIN_EXE});
#endif
    return out;
}

// The child gets its arguments as one string, so the quotes keep a path with spaces a single
// value.
std::wstring Quoted(const std::string& inPath)
{
    return L"\"" + Widen(inPath) + L"\"";
}

TEST(StandInBadInput, EachIsRefusedWithAClearMessage)
{
    TempFolder dir;
    std::string text = dir.WriteFile("notes.txt", "just some words, no picture and no sound\n");
    WavSpec floating;
    // Format tag 3 with 32 bits means IEEE float samples in a WAV header, which the "only PCM
    // samples" case relies on.
    floating.format = 3;
    floating.bits = 32;
    std::string floatWav = dir.WriteFile("float.wav", MakeWav(floating, std::string(8, '\0')));
    WavSpec pcm;
    pcm.dataSizeExtra = 1000;
    std::string cutWav = dir.WriteFile("cut.wav", MakeWav(pcm, std::string(20, '\0')));
    // The length is given because the literal holds zero bytes: without it the string would end
    // after "BM\x36", 3 bytes instead of 6.
    std::string bmpHead = dir.WriteFile("broken.bmp", std::string("BM\x36\x00\x00\x00", 6));

    struct Case {
        std::wstring args;
        const char* message;   // a part of what the stand-in prints
    };
    const Case cases[] = {
        {L"--wav " + Quoted(dir.PathOf("missing.wav")), "missing.wav: no such file"},
        {L"--wav " + Quoted(text), "not a WAV file"},
        {L"--wav " + Quoted(floatWav), "only PCM samples"},
        {L"--wav " + Quoted(cutWav), "data chunk is truncated"},
        {L"--size 0x0", "--size 0x0: give WIDTHxHEIGHT"},
        {L"--size 100000x100000", "--size 100000x100000: give WIDTHxHEIGHT"},
        {L"--size 640", "--size 640: give WIDTHxHEIGHT"},
        {L"--size -5x10", "--size -5x10"},
        {L"--cover " + Quoted(text), "not a picture"},
        {L"--cover " + Quoted(bmpHead), "not a picture"},
        {L"--cover " + Quoted(dir.PathOf("none.png")), "no such file"},
        {L"--seconds abc", "--seconds abc: give a number"},
        {L"--seconds 0", "--seconds 0: give a number"},
        {L"--seconds 100000", "--seconds 100000: give a number"},
        {L"--engine mystery", "--engine mystery: give reference, recording or bridged"},
        {L"--volume 11", "unknown option --volume"},
        {L"--wav", "--wav needs a value"},
        {L"stray", "unexpected argument \"stray\""},
    };
    // Copied into a vector so that a case which holds for one word size only can be appended.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Pointer size tells how this test program itself was built; a 64-bit build leaves the bridged
    // case out.
    if (sizeof(void*) == 4)
        all.push_back({L"--engine bridged", "--engine bridged: a 32-bit player loads the 32-bit engine itself"});
    for (const StandIn& s : StandIns()) {
        for (const Case& c : all) {
            SCOPED_TRACE(std::string(s.name) + " " + Narrow(c.args));
            ChildResult got = RunChild(s.exe, c.args);
            // A program that cannot be started ends the whole test here, since its exit code and
            // output would mean nothing; the checks below only record a failure and go on to the
            // next case.
            ASSERT_TRUE(got.started);
            EXPECT_FALSE(got.timedOut);
            EXPECT_EQ(2u, got.exitCode) << got.output;
            // The program's name and the message are looked for separately, so whatever is printed
            // between or around them does not matter.
            EXPECT_NE(std::string::npos, got.output.find(std::string(s.name) + ": ")) << got.output;
            EXPECT_NE(std::string::npos, got.output.find(c.message)) << got.output;
            // Refused before anything was played or installed.
            EXPECT_EQ(std::string::npos, got.output.find("engine  :")) << got.output;
        }
    }
}

}  // namespace
