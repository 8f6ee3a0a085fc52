// RogueBridge.exe <channel name>: a bridge program that breaks the channel's rules, for
// the tests of the plug-in's side. It opens the channel like the real bridge and answers
// as the environment variable ROGUE_BRIDGE_MODE picks:
//   "bad-magic", "bad-sequence", "bad-payload", "long-name", "wrong-code": the answer to
//     "load" is malformed in that way;
//   "silent": "load" is never answered;
//   "bad-slot", "big-sound", "unknown-request": "load" and "crea" are answered well, and
//     the first "rend" gets a call-back for an instance slot never made, a "GetS" asking
//     for more values than the channel carries, or a request code the bridge answers itself.
// It then waits to be ended.
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "BFBridgeChannel.h"
#include "BFFourCC.h"

namespace {

bool Mode(const char* inMode)
{
    char mode[32];
    DWORD len = GetEnvironmentVariableA("ROGUE_BRIDGE_MODE", mode, sizeof(mode));
    return len > 0 && len < sizeof(mode) && strcmp(mode, inMode) == 0;
}

bool Next(BFBridgeChannel& ioChannel, BFBridgeHeader* outHeader)
{
    return ioChannel.Wait(nullptr, INFINITE, false) == kBFBridgeArrived && ioChannel.Read(outHeader);
}

void AnswerLoad(BFBridgeChannel& ioChannel, const BFBridgeHeader& inLoad)
{
    BFBridgeLoadAnswer answer;
    memset(&answer, 0, sizeof(answer));
    strcpy(answer.name, "Rogue");
    answer.nameBytes = Mode("long-name") ? 200 : 5;
    memcpy(ioChannel.Data(), &answer, sizeof(answer));
    BFBridgeHeader header = BFBridgeChannel::MakeHeader(kBFBridgeAnswer, inLoad.code, inLoad.sequence, 0, nullptr,
                                                        sizeof(answer));
    if (Mode("bad-magic"))
        header.magic ^= 1;
    if (Mode("bad-sequence"))
        header.sequence += 1;
    if (Mode("bad-payload"))
        header.payloadOffset = kBFBridgeDataSize - 8;
    if (Mode("wrong-code"))
        header.code = kBFBridgeRender;
    ioChannel.PostHeader(header);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    BFBridgeChannel channel;
    if (argv == nullptr || argc != 2 || channel.Open(argv[1]) != 0)
        return 2;
    BFBridgeHeader request;
    if (!Next(channel, &request) || request.code != kBFBridgeLoad)
        return 3;
    if (!Mode("silent"))
        AnswerLoad(channel, request);
    while (Next(channel, &request)) {
        int64_t args[4] = {0, 0, 0, 0};
        if (request.code == kBFBridgeCreateInstance) {
            args[0] = 1;
            channel.Post(kBFBridgeAnswer, request.code, request.sequence, 0, args, 0);
        } else if (request.code == kBFBridgeRender) {
            args[0] = request.args[0];
            uint32_t code = bf_fourcc("GetS");
            uint32_t size = sizeof(BFBridgeSound);
            BFBridgeSound sound;
            memset(&sound, 0, sizeof(sound));
            sound.waveformCapacity = 16;
            if (Mode("bad-slot"))
                args[0] = 5;
            if (Mode("big-sound"))
                sound.waveformCapacity = kBFBridgeMaxSamples + 1;
            if (Mode("unknown-request")) {
                code = bf_fourcc("Zzzz");
                size = 0;
            }
            memcpy(channel.Data(), &sound, sizeof(sound));
            channel.Post(kBFBridgeCallback, code, request.sequence, 0, args, size);
        } else {
            channel.Post(kBFBridgeAnswer, request.code, request.sequence, 0, args, 0);
        }
    }
    Sleep(INFINITE);
    return 0;
}
