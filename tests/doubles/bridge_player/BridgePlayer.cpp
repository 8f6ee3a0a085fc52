// BridgePlayer.exe BRIDGE ENGINE idle|frame: a player process for the tests of what
// becomes of a bridge when its player ends. It starts a bridged session on ENGINE with
// the bridge program BRIDGE, writes the bridge's process number on a line of its own to
// standard output, and then waits (idle) or draws one frame (frame; with an engine that
// hangs in it) until it is ended from outside.
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <string.h>

#include "BFBridgeSession.h"

namespace {

long BF_CDECL NoAnswers(void*, long, long, long)
{
    return -55012;
}

BFBridgeSession sSession;

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4)
        return 2;
    BFFileSpec bridge, engine;
    bridge.AssignAbsolutePath(argv[1]);
    engine.AssignAbsolutePath(argv[2]);
    bool frame = wcscmp(argv[3], L"frame") == 0;
    if (sSession.Start(bridge, engine) != 0)
        return 3;
    BFInstanceRef instance = nullptr;
    if (frame) {
        sSession.API()->CreateInstanceFcn(&instance, 0, NoAnswers, nullptr, "TARG=\"Test\"");
        if (instance == nullptr)
            return 4;
    }
    printf("%lu\n", (unsigned long)sSession.BridgeProcessId());
    fflush(stdout);
    if (frame)
        sSession.API()->RenderFcn(instance, 0, 1);
    Sleep(INFINITE);
    return 0;
}
