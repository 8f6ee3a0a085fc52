// BFAnswerEngineRequest for both kinds of host: which answer each request reaches, what a
// record that cannot be used gets, and the two requests whose handling a host chooses
// ("FSPr" answered or not, "RArt" read or not).
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include "BFEngineRequests.h"
#include "TestPages.h"

namespace {

// Records which answer was asked and gives back what the test set.
template <bool kFSPr, bool kRArtRead>
struct AnsweringHost {
    static constexpr bool kAnswersFullscreenPrefs = kFSPr;
    static constexpr bool kReadsReleasedImage = kRArtRead;

    long SetFullscreen(bool inEnter) { asked = "FSHt"; enter = inEnter; return answer; }
    void SetFullscreenPrefs(const BFFullscreenRes& inRes) { asked = "FSPr"; res = inRes; }
    long GetCoverArt(BFImageRef* ioImage) { asked = "GArt"; image = ioImage; return answer; }
    long ReleaseCoverArt(BFImageRef* ioImage) { asked = "RArt"; image = ioImage; return answer; }
    long GetSoundData(BF_GetSoundData_Params* ioParams) { asked = "GetS"; sound = ioParams; return answer; }
    long GetPlayState() const { asked = "PSta"; return 12; }

    long answer = 33;
    mutable const char* asked = "";
    bool enter = false;
    BFFullscreenRes res = {};
    BFImageRef* image = nullptr;
    BF_GetSoundData_Params* sound = nullptr;
};

typedef AnsweringHost<true, true> ShellHost;     // the iTunes host's choice
typedef AnsweringHost<false, false> LenderHost;   // the Media Player host's choice

// A read-write page followed by a read-only one.
class EngineRequests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mPages.Ok()); }

    intptr_t Writable() const { return (intptr_t)mPages.Page(0); }
    intptr_t ReadOnly() const { return (intptr_t)mPages.Page(1); }
    // A record whose last bytes reach into the read-only page.
    intptr_t Straddling(size_t inSize) const { return (intptr_t)(mPages.Page(1) - inSize / 2); }

    TestPages mPages{PAGE_READWRITE, PAGE_READONLY};
};

const long kFSHt = bf_fourcc("FSHt");
const long kFSPr = bf_fourcc("FSPr");
const long kGArt = bf_fourcc("GArt");
const long kRArt = bf_fourcc("RArt");
const long kGetS = bf_fourcc("GetS");
const long kPSta = bf_fourcc("PSta");

TEST_F(EngineRequests, EachRequestReachesItsAnswerOnlyWithAUsableRecord)
{
    enum Where { kNull, kWritable, kReadOnly, kStraddling };
    const struct {
        long        code;
        Where       where;
        size_t      size;
        const char* wantAsked;   // "" when no answer may be asked
        long        want;        // 33: the host's own answer
    } cases[] = {
        {kGArt, kWritable, sizeof(BFImageRef), "GArt", 33},
        {kGArt, kNull, sizeof(BFImageRef), "", kBFErrBadParam},
        {kGArt, kReadOnly, sizeof(BFImageRef), "", kBFErrBadParam},
        {kGArt, kStraddling, sizeof(BFImageRef), "", kBFErrBadParam},
        {kRArt, kWritable, sizeof(BFImageRef), "RArt", 33},
        {kRArt, kNull, sizeof(BFImageRef), "", kBFErrBadParam},
        {kRArt, kReadOnly, sizeof(BFImageRef), "", kBFErrBadParam},
        {kGetS, kWritable, sizeof(BF_GetSoundData_Params), "GetS", 33},
        {kGetS, kNull, sizeof(BF_GetSoundData_Params), "", kBFErrBadParam},
        {kGetS, kReadOnly, sizeof(BF_GetSoundData_Params), "", kBFErrBadParam},
        {kGetS, kStraddling, sizeof(BF_GetSoundData_Params), "", kBFErrBadParam},
        {kPSta, kWritable, sizeof(long), "PSta", 0},
        {kPSta, kNull, sizeof(long), "", kBFErrBadParam},
        {kPSta, kReadOnly, sizeof(long), "", kBFErrBadParam},
        {kFSPr, kWritable, sizeof(BFFullscreenRes), "FSPr", 0},
        {kFSPr, kReadOnly, sizeof(BFFullscreenRes), "FSPr", 0},   // only read
        {kFSPr, kNull, sizeof(BFFullscreenRes), "", kBFErrBadParam},
        {kFSHt, kNull, 0, "FSHt", 33},                            // a value, not a record
        {bf_fourcc("Zzzz"), kWritable, 0, "", kBFErrUnsupported},
        {bf_fourcc("gets"), kWritable, 0, "", kBFErrUnsupported},   // codes are exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " at " << c.where);
        intptr_t arg = 0;
        switch (c.where) {
            case kNull: arg = 0; break;
            case kWritable: arg = Writable(); break;
            case kReadOnly: arg = ReadOnly(); break;
            case kStraddling: arg = Straddling(c.size); break;
        }
        ShellHost host;
        EXPECT_EQ(c.want, BFAnswerEngineRequest(host, c.code, arg));
        EXPECT_STREQ(c.wantAsked, host.asked);
    }
}

TEST_F(EngineRequests, RecordsReachTheAnswerAsGiven)
{
    ShellHost host;
    BFFullscreenRes res = {800, 600, 16, 0x1234};
    char misaligned[sizeof(res) + 1];
    memcpy(misaligned + 1, &res, sizeof(res));
    EXPECT_EQ(0, BFAnswerEngineRequest(host, kFSPr, (intptr_t)(misaligned + 1)));
    EXPECT_EQ(800, host.res.width);
    EXPECT_EQ(600, host.res.height);
    EXPECT_EQ(16, host.res.bitDepth);
    EXPECT_EQ(0x1234, host.res.reserved);

    BF_GetSoundData_Params params = {};
    EXPECT_EQ(33, BFAnswerEngineRequest(host, kGetS, (intptr_t)&params));
    EXPECT_EQ(&params, host.sound);

    long state = 0;
    EXPECT_EQ(0, BFAnswerEngineRequest(host, kPSta, (intptr_t)&state));
    EXPECT_EQ(12, state);

    for (intptr_t arg : {intptr_t(1), intptr_t(0), intptr_t(-1)}) {
        EXPECT_EQ(33, BFAnswerEngineRequest(host, kFSHt, arg));
        EXPECT_EQ(arg != 0, host.enter);
    }
}

// A host that takes no preference and lends what it keeps: "FSPr" is unsupported
// whatever its record, "RArt" reaches the host without a look at the record.
TEST_F(EngineRequests, AHostChoosesFullscreenPrefsAndReleaseChecks)
{
    for (intptr_t arg : {intptr_t(0), Writable(), ReadOnly()}) {
        LenderHost lender;
        EXPECT_EQ(kBFErrUnsupported, BFAnswerEngineRequest(lender, kFSPr, arg));
        EXPECT_STREQ("", lender.asked);
        EXPECT_EQ(33, BFAnswerEngineRequest(lender, kRArt, arg));
        EXPECT_STREQ("RArt", lender.asked);
        EXPECT_EQ((BFImageRef*)arg, lender.image);
    }
    LenderHost lender;
    EXPECT_EQ(kBFErrBadParam, BFAnswerEngineRequest(lender, kGArt, ReadOnly())) << "lending still writes";
}

}  // namespace
