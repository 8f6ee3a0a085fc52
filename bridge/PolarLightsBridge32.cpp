// PolarLightsBridge32.exe <channel name>: runs a 32-bit visual engine for a plug-in of
// another architecture. The plug-in starts it per engine session, in a job that ends
// it with the player; it serves the channel it is named (BFBridgeServer).
#include <windows.h>
#include <shellapi.h>

#include "BFBridgeProtocol.h"
#include "BFBridgeServer.h"

namespace {

// An engine that faults ends this process at once, without a crash dialog or a
// debugger: the plug-in sees the process gone and ends its session.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS*)
{
    TerminateProcess(GetCurrentProcess(), (UINT)kBFBridgeExitFault);
    return EXCEPTION_EXECUTE_HANDLER;
}

BFBridgeServer sServer;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnFault);

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2)
        return kBFBridgeExitUsage;
    int code = sServer.Run(argv[1]);
    LocalFree(argv);
    return code;
}
