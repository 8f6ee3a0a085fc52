// The channel's header: what either side accepts, and a bridge that gets a request
// outside the rules ends without serving it.
#include "BridgeFixture.h"

#include <string.h>

#include "BFBridgeChannel.h"
#include "BFBridgeProcess.h"

namespace bridge_test {
namespace {

// Every case spoils a fresh header from MakeHeader, so a verdict depends on that one change and
// not on the cases before it. The first two cases must pass; they keep the others from succeeding
// merely because everything is turned down.
TEST(BridgeChannel, HeaderOutsideTheLayoutIsNotWellFormed)
{
    struct Case {
        const char* name;
        void (*spoil)(BFBridgeHeader&);
        bool good;
    } cases[] = {
        {"as made", [](BFBridgeHeader&) {}, true},
        {"payload to the end", [](BFBridgeHeader& h) { h.payloadOffset = 8; h.payloadSize = kBFBridgeDataSize - 8; }, true},
        {"magic", [](BFBridgeHeader& h) { h.magic = 0; }, false},
        {"version", [](BFBridgeHeader& h) { h.version = kBFBridgeVersion + 1; }, false},
        {"header size", [](BFBridgeHeader& h) { h.headerSize = 64; }, false},
        {"section size", [](BFBridgeHeader& h) { h.sectionSize += 4096; }, false},
        {"data offset", [](BFBridgeHeader& h) { h.dataOffset = 0; }, false},
        {"data size", [](BFBridgeHeader& h) { h.dataSize = kBFBridgeDataSize * 2; }, false},
        {"payload past the end", [](BFBridgeHeader& h) { h.payloadSize = kBFBridgeDataSize + 1; }, false},
        {"payload wrapping", [](BFBridgeHeader& h) { h.payloadOffset = 16; h.payloadSize = 0xFFFFFFF8u; }, false},
        {"offset past the end", [](BFBridgeHeader& h) { h.payloadOffset = kBFBridgeDataSize + 8; h.payloadSize = 0; }, false},
        {"misaligned offset", [](BFBridgeHeader& h) { h.payloadOffset = 4; }, false},
    };
    // The wrapping case stands for an overflow: 16 + 0xFFFFFFF8 is 0x100000008, which is 8 in 32
    // bits, so a bounds check that adds in 32 bits would accept it. An offset past the end is
    // refused even with an empty payload.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16 payload bytes keep the misaligned case inside the data area (4 + 16), so its
        // alignment is what gets it refused.
        BFBridgeHeader header = BFBridgeChannel::MakeHeader(kBFBridgeRequest, kBFBridgeRender, 1, 0, nullptr, 16);
        c.spoil(header);
        EXPECT_EQ(c.good, BFBridgeChannel::WellFormed(header));
    }
}

TEST(BridgeChannel, EachChannelHasANameOfItsOwn)
{
    BFBridgeChannel first, second;
    // Both channels are open together, so a name used twice would meet a live one.
    ASSERT_EQ(0, first.Create());
    ASSERT_EQ(0, second.Create());
    // For the length below, the eight zeros stand for the process's number in hex and the 128 bits
    // take 32 hex digits, so a name has at least 33 + 32 = 65 characters.
    EXPECT_NE(0, wcscmp(first.Name(), second.Name()));
    // 128 random bits after the process's number.
    EXPECT_GE(wcslen(first.Name()), wcslen(L"Local\\PolarLightsBridge-00000000-") + 32);
}

// The test plays the plug-in: the bridge gets one malformed first request.
TEST(BridgeChannel, BridgeGivenARequestOutsideTheRulesEndsWithoutAnswering)
{
    struct Case {
        const char* name;
        void (*spoil)(BFBridgeHeader&, BFBridgeLoadRequest&);
    } cases[] = {
        {"magic", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.magic ^= 0x01000000; }},
        {"version", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.version = 0; }},
        {"payload past the end", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.payloadSize = kBFBridgeDataSize + 8; }},
        {"not a request", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.kind = kBFBridgeAnswer; }},
        {"sequence skipped", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.sequence = 2; }},
        {"render before load", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.code = kBFBridgeRender; }},
        {"unknown request", [](BFBridgeHeader& h, BFBridgeLoadRequest&) { h.code = 0x7A7A7A7A; }},
        {"path longer than sent", [](BFBridgeHeader&, BFBridgeLoadRequest& l) { l.pathBytes += 1; }},
        {"path too long", [](BFBridgeHeader& h, BFBridgeLoadRequest& l) {
             // The payload size grows along with the path's length so that the two agree;
             // otherwise the mismatch alone could get the request refused and the path limit would
             // go untested.
             l.pathBytes = kBFBridgeMaxPath + 1;
             h.payloadSize = sizeof(l) + l.pathBytes;
         }},
    };
    const char path[] = "C:\\nowhere\\Engine.dll";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BFBridgeChannel channel;
        ASSERT_EQ(0, channel.Create());
        // The length counts the path without its terminator, here 21 bytes. In the "path longer
        // than sent" case the record claims 22 while the payload carries 21.
        BFBridgeLoadRequest load = {(uint32_t)GetCurrentProcessId(), (uint32_t)strlen(path)};
        BFBridgeHeader header = BFBridgeChannel::MakeHeader(kBFBridgeRequest, kBFBridgeLoad, 1, 0, nullptr,
                                                            (uint32_t)(sizeof(load) + strlen(path)));
        // Spoiling comes before the copy into the channel, as some cases change the load record
        // and not the header.
        c.spoil(header, load);
        memcpy(channel.Data(), &load, sizeof(load));
        memcpy(channel.Data() + sizeof(load), path, strlen(path));

        BFBridgeProcess bridge;
        ASSERT_EQ(0, bridge.Start(BuiltFile(BRIDGE_EXE), channel.Name()));
        // Posted last: the payload has to be in place before the bridge can see a header
        // announcing it.
        channel.PostHeader(header);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bridge.Handle(), 30000));
        DWORD code = 0;
        GetExitCodeProcess(bridge.Handle(), &code);
        EXPECT_EQ((DWORD)kBFBridgeExitRefused, code);
        // A wait of zero milliseconds is enough here, because the bridge has already ended and
        // can't answer later.
        EXPECT_EQ(kBFBridgeTimedOut, channel.Wait(nullptr, 0, false));   // no answer was written
    }
}

TEST(BridgeChannel, BridgeWithoutItsChannelEndsAtOnce)
{
    BFBridgeProcess bridge;
    // No channel was created under this name. The exit code differs from that of a refused
    // request, so the two failures can be told apart.
    ASSERT_EQ(0, bridge.Start(BuiltFile(BRIDGE_EXE), L"Local\\PolarLightsBridge-none"));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(bridge.Handle(), 30000));
    DWORD code = 0;
    GetExitCodeProcess(bridge.Handle(), &code);
    EXPECT_EQ((DWORD)kBFBridgeExitUsage, code);
}

}  // namespace
}  // namespace bridge_test
