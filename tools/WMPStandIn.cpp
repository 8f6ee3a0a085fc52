// wmplayer.exe: plays a few seconds of sound through PolarLights_WMP.dll the way Media
// Player does. It registers the DLL (regsvr32 /s), creates the class from its
// registration (CoCreateInstance), and drives IWMPEffects2: SetCore with its core,
// Create with its visualization window, NotifyNewMedia with an item that has title,
// artist, album and an embedded picture, then RenderWindowed with a TimedLevel block
// about every 33 ms while its message loop runs the plug-in's redraw timer; at the end
// Destroy, SetCore(NULL) and the release. Window messages of the visualization window go
// to OnWindowMessage first, as the player passes them. With --windowless it is a player
// with a windowless visualization instead: no Create and no RenderWindowed, but at each of
// its frames the windowless Render with the levels, one of its two offscreen pictures
// and its rectangle, and that picture shown in its window. An engine is installed as
// "Polar Lights" for the run; afterwards the window is written as a PNG and the report
// printed. Named wmplayer.exe because the plug-in tells the engine which player it is in
// from the executable's name. Options: StandInOptions.h.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "CoverArt.h"
#include "EngineProbe.h"
#include "FakePlayerWindows.h"
#include "NebulonIDs.h"
#include "OffscreenPictures.h"
#include "PlayerLevels.h"
#include "Snapshot.h"
#include "StandInCore.h"
#include "StandInEngine.h"
#include "StandInMedia.h"
#include "StandInOptions.h"
#include "StandInPicture.h"
#include "StandInReport.h"
#include "StandInSession.h"
#include "WMPPublishedIDs.h"

namespace {

const char kProgram[] = "wmplayer";
const DWORD kLevelsEveryMS = 33;
const DWORD kProgressEveryMS = 500;
const char kPlayerClass[] = "WMPlayerApp";
const char kVisualClass[] = "PolarStandInVisualization";

#define POLAR_WIDE_TEXT2(x) L##x
#define POLAR_WIDE_TEXT(x) POLAR_WIDE_TEXT2(x)
#define POLAR_GUID_TEXT2(x) "{" #x "}"
#define POLAR_GUID_TEXT(x) POLAR_GUID_TEXT2(x)

IWMPEffects2* sEffects = nullptr;   // while the visualization window may get messages

OffscreenPictures sOffscreen;   // --windowless

// The visualization window: the plug-in sees each message first, as in the player.
LRESULT CALLBACK VisualProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    LRESULT result = 0;
    HRESULT handled = S_FALSE;
    if (sEffects != nullptr)
        handled = sEffects->OnWindowMessage(inMsg, inWParam, inLParam, &result);
    if (inMsg == WM_PAINT) {
        // Validated in any case, or the window would be painted again at once.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(inWind, &ps);
        sOffscreen.Show(dc);
        EndPaint(inWind, &ps);
        return 0;
    }
    if (handled == S_OK)
        return result;
    return DefWindowProcA(inWind, inMsg, inWParam, inLParam);
}

bool CreateWindows(int inWidth, int inHeight, HWND* outPlayer, HWND* outVisual)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kPlayerClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = VisualProc;
    wc.lpszClassName = kVisualClass;
    RegisterClassA(&wc);
    const int width = inWidth + 40, height = inHeight + 80;
    const POINT at = FakeOnScreenOrigin(width, height);
    *outPlayer = CreateWindowExA(0, kPlayerClass, "Stand-in Media Player", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, at.x,
                                 at.y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (*outPlayer == nullptr)
        return false;
    *outVisual = CreateWindowExA(0, kVisualClass, "", WS_CHILD | WS_VISIBLE, 10, 10, inWidth, inHeight, *outPlayer,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    return *outVisual != nullptr;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// regsvr32 [/u] /s on the DLL; its exit code (0 success), or -1 when it did not run.
long RunRegsvr32(const std::wstring& inDll, bool inUnregister)
{
    std::wstring line = std::wstring(L"regsvr32.exe ") + (inUnregister ? L"/u " : L"") + L"/s \"" + inDll + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (long)code;
}

std::wstring MimeTypeOf(const std::vector<unsigned char>& inBytes)
{
    if (inBytes.size() >= 4 && inBytes[0] == 0x89 && inBytes[1] == 'P')
        return L"image/png";
    if (inBytes.size() >= 3 && inBytes[0] == 0xFF && inBytes[1] == 0xD8)
        return L"image/jpeg";
    if (inBytes.size() >= 3 && inBytes[0] == 'G' && inBytes[1] == 'I')
        return L"image/gif";
    return L"image/bmp";
}

// One frame of the windowless player: the levels and the next offscreen picture to Render,
// then that picture into the window.
HRESULT RenderWindowless(IWMPEffects2* inEffects, TimedLevel* inLevel, HWND inVisual)
{
    int next = sOffscreen.Next();
    RECT rect = {0, 0, sOffscreen.width, sOffscreen.height};
    HRESULT hr = inEffects->Render(inLevel, sOffscreen.dc[next], &rect);
    sOffscreen.Shown(next);
    HDC dc = GetDC(inVisual);
    if (dc != nullptr) {
        sOffscreen.Show(dc);
        ReleaseDC(inVisual, dc);
    }
    return hr;
}

// Plays through the created effects object; false when something of the player's side failed.
bool Play(StandInSession& ioSession, IWMPEffects2* inEffects, StandInCore& ioCore, HWND inVisual,
          StandInMedia& ioMedia, StandInEngine& ioEngine, std::string* outError)
{
    const bool windowless = ioSession.options.windowless;
    // This core has no event connection point: the plug-in says so (E_NOINTERFACE) and
    // works without one.
    HRESULT hr = inEffects->SetCore(&ioCore);
    std::printf("SetCore         : 0x%08lx%s\n", (unsigned long)hr,
                hr == E_NOINTERFACE ? " (no event connection point on this core)" : "");
    if (windowless) {
        RECT client = {};
        GetClientRect(inVisual, &client);
        if (!sOffscreen.Create(inVisual, client.right, client.bottom)) {
            *outError = "cannot make the offscreen pictures for windowless output";
            return false;
        }
        std::printf("windowless      : Render into an offscreen picture of %ldx%ld at each frame\n",
                    (long)client.right, (long)client.bottom);
    } else {
        hr = inEffects->Create(inVisual);
        std::printf("Create          : 0x%08lx\n", (unsigned long)hr);
    }
    ioCore.SetPlaying(true);
    hr = inEffects->NotifyNewMedia(&ioMedia);
    std::printf("NotifyNewMedia  : 0x%08lx\n", (unsigned long)hr);

    static TimedLevel level;
    static PlayerLevels levels;
    timeBeginPeriod(1);
    DWORD start = timeGetTime();
    DWORD lastLevels = start - kLevelsEveryMS, lastProgress = start;
    bool first = true;
    for (;;) {
        DWORD now = timeGetTime();
        double t = (now - start) / 1000.0;
        if (t >= ioSession.seconds)
            break;
        if (now - lastLevels >= kLevelsEveryMS) {
            levels.FillMediaPlayer(ioSession.sound, t, &level);
            if (windowless)
                hr = RenderWindowless(inEffects, &level, inVisual);
            else
                hr = inEffects->RenderWindowed(&level, first ? TRUE : FALSE);
            if (FAILED(hr)) {
                char text[80];
                std::snprintf(text, sizeof(text), "%s failed (0x%08lx)", windowless ? "Render" : "RenderWindowed",
                              (unsigned long)hr);
                *outError = text;
                timeEndPeriod(1);
                return false;
            }
            first = false;
            lastLevels = now;
        }
        if (now - lastProgress >= kProgressEveryMS) {
            StandInReport::Progress(t, ioSession.seconds, ioEngine.Figures().frames);
            lastProgress = now;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        PumpMessages();
    }
    timeEndPeriod(1);
    StandInReport::Progress(ioSession.seconds, ioSession.seconds, ioEngine.Figures().frames);
    std::printf("\n");
    return true;
}

}  // namespace

int main()
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    StandInSession session;
    int bad = session.Prepare(kProgram);
    if (bad != 0 || session.options.checkOnly) {
        CoUninitialize();
        return bad;
    }
    const StandInOptions& o = session.options;
    std::wstring plugin = o.plugin.empty() ? StandInOptions::BesideProgram(L"PolarLights_WMP.dll")
                                           : NativePath(o.plugin);
    std::printf("Polar Lights in the stand-in Media Player\n");
    std::printf("  plug-in : %s\n", Narrow(plugin).c_str());
    session.PrintSound();

    // The picture is served from a file: the one given, or the generated cover written out.
    std::wstring coverPath;
    bool coverIsTemp = false;
    if (!o.cover.empty()) {
        coverPath = NativePath(o.cover);
    } else {
        wchar_t temp[MAX_PATH] = {0};
        GetTempPathW(MAX_PATH, temp);
        coverPath = std::wstring(temp) + L"PolarStandInCover.bmp";
        coverIsTemp = CoverArt::WriteFile(coverPath, session.cover);
    }
    std::wstring sourceURL = o.wav.empty() ? L"" : StandInPicture::FileURL(NativePath(o.wav));

    std::string error;
    StandInEngine engine;
    int status = 1;
    CLSID clsid;
    long reg = -1;
    if (CLSIDFromString(const_cast<LPOLESTR>(POLAR_WIDE_TEXT(POLAR_GUID_TEXT(NEBULON_WMP_CLSID))), &clsid) != S_OK) {
        std::printf("the plug-in's class identifier cannot be read\n");
    } else if (GetFileAttributesW(plugin.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("the plug-in is not built (%s)\n", Narrow(plugin).c_str());
    } else if ((reg = RunRegsvr32(plugin, false)) != 0) {
        std::printf("regsvr32 could not register the plug-in (exit code %ld)\n", reg);
    } else if (!engine.Install(o.engine, &error)) {
        std::printf("%s\n", error.c_str());
    } else {
        std::printf("  engine  : %s, installed as \"Polar Lights\" (%s)\n\n", engine.Kind(),
                    engine.InstalledDll().c_str());
        std::printf("regsvr32 /s     : registered\n");
        HWND player = nullptr, visual = nullptr;
        IWMPEffects2* effects = nullptr;
        HRESULT hr = E_FAIL;
        if (!CreateWindows(o.width, o.height, &player, &visual)) {
            std::printf("cannot create the player's windows (is there a display?)\n");
        } else if (FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kWMPIID_IWMPEffects2,
                                                reinterpret_cast<void**>(&effects))) ||
                   effects == nullptr) {
            std::printf("CoCreateInstance of the registered class failed (0x%08lx)\n", (unsigned long)hr);
        } else {
            std::printf("CoCreateInstance: IWMPEffects2 from the registered class\n");
            ShowWindow(player, SW_SHOWNOACTIVATE);
            PumpMessages();
            HMODULE module = GetModuleHandleW(plugin.c_str());
            if (module == nullptr)
                module = GetModuleHandleW(L"PolarLights_WMP.dll");
            if (module == nullptr || !EngineProbe::Attach(module))
                std::printf("(the engine cannot be watched: the plug-in module was not found)\n");
            StandInCore core;
            StandInPicture picture(StandInPicture::FileURL(coverPath), MimeTypeOf(session.cover));
            StandInMedia media(o.title, o.artist, o.album, sourceURL, &picture);
            sEffects = effects;
            bool played = Play(session, effects, core, visual, media, engine, &error);
            if (!played)
                std::printf("%s\n", error.c_str());
            bool pictured = true;
            if (played && !o.snapshot.empty()) {
                PumpMessages();
                pictured = Snapshot::WriteWindowPNG(visual, NativePath(o.snapshot), &error);
                if (pictured && engine.Bridged() && !o.windowless)
                    std::printf("picture         : %s (%s)\n", Narrow(o.snapshot).c_str(),
                                StandInReport::kOtherProcessDrawing);
                else if (pictured)
                    std::printf("picture         : %s\n", Narrow(o.snapshot).c_str());
                else
                    std::printf("picture         : cannot write %s: %s\n", Narrow(o.snapshot).c_str(),
                                error.c_str());
            }
            core.SetPlaying(false);
            if (!o.windowless)
                effects->Destroy();
            effects->SetCore(nullptr);
            sEffects = nullptr;
            ULONG left = effects->Release();
            PumpMessages();
            std::printf("released        : %lu references left; core %ld, item %ld, picture %ld held by the plug-in\n",
                        (unsigned long)left, core.References() - 1, media.References() - 1, picture.References() - 1);
            if (played) {
                std::printf("\n");
                bool complete = StandInReport::Print(engine.Figures(), session.seconds, !o.title.empty());
                if (!engine.WhereItRan().empty())
                    std::printf("bridge      : %s\n", engine.WhereItRan().c_str());
                status = complete && pictured && left == 0 ? 0 : 1;
            }
        }
        if (player != nullptr)
            DestroyWindow(player);
        sOffscreen.Destroy();
        PumpMessages();
        CoFreeUnusedLibraries();
    }
    if (reg == 0)
        RunRegsvr32(plugin, true);
    engine.Remove();
    if (coverIsTemp)
        DeleteFileW(coverPath.c_str());
    CoUninitialize();
    std::printf("\n%s\n", status == 0 ? "stand-in run complete" : "stand-in run FAILED");
    return status;
}
