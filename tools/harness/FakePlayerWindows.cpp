/*
 * Makes a top-level window of class iTunes with a child window, the port, and logs the messages
 * that reach the port's own window procedure. The log is static and so shared by all instances.
 * Create destroys the earlier pair first and empties the log last, so a test sees only what came
 * after creation.
 */
#include "FakePlayerWindows.h"

std::vector<FakeWindowMessage> FakePlayerWindows::sPortMessages;

namespace {

const char kMainClass[] = "iTunes";
const char kPortClass[] = "FakeITunesPort";

LRESULT CALLBACK PortWndProc(HWND inWind, UINT inMsg, WPARAM inWParam, LPARAM inLParam)
{
    // Read anew for each message, so an entry shows whether the port was subclassed at that
    // moment. A message a subclass does not pass on never gets here.
    WNDPROC now = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(inWind, GWLP_WNDPROC));
    FakePlayerWindows::sPortMessages.push_back({inMsg, inWParam, inLParam, now});
    return DefWindowProcA(inWind, inMsg, inWParam, inLParam);
}

void RegisterClasses()
{
    static bool sDone = false;
    if (sDone)
        return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = PortWndProc;
    wc.lpszClassName = kPortClass;
    RegisterClassA(&wc);
    sDone = true;
}

}  // namespace

FakePlayerWindows::FakePlayerWindows() {}

FakePlayerWindows::~FakePlayerWindows()
{
    Destroy();
}

bool FakePlayerWindows::Create(int inWidth, int inHeight)
{
    Destroy();
    RegisterClasses();
    // Leaves room for the frame around the port: 640 by 480 gives a window of 680 by 560.
    const int width = inWidth + 40, height = inHeight + 80;
    const POINT at = FakeOnScreenOrigin(width, height);
    mMain = CreateWindowExA(0, kMainClass, "Fake player", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, at.x, at.y,
                            width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!mMain)
        return false;
    mPort = CreateWindowExA(0, kPortClass, "", WS_CHILD | WS_VISIBLE, 10, 10, inWidth, inHeight, mMain, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    // Left unmapped: without a window manager, Wine waits about 2 s when a mapped
    // top-level window goes away. Messages, timers and subclassing work all the same.
    FakePumpMessages();
    sPortMessages.clear();
    return mPort != nullptr;
}

void FakePlayerWindows::Destroy()
{
    // The window may already be gone. Destroying it takes the child port along, so mPort only
    // needs clearing.
    if (mMain && IsWindow(mMain))
        DestroyWindow(mMain);
    mMain = nullptr;
    mPort = nullptr;
    FakePumpMessages();
}

std::vector<FakeWindowMessage> FakePlayerWindows::PortMessagesOf(UINT inMsg)
{
    std::vector<FakeWindowMessage> out;
    for (const FakeWindowMessage& m : sPortMessages)
        if (m.msg == inMsg)
            out.push_back(m);
    return out;
}

WNDPROC FakePlayerWindows::PortProc()
{
    return PortWndProc;
}

POINT FakeOnScreenOrigin(int inWidth, int inHeight)
{
    const int kInset = 40;
    // On a screen 1024 wide, a width of 680 is placed at 40, 1000 at 24, and 1100, which does not
    // fit, at 0.
    auto place = [kInset](int inSize, int inScreen) {
        int room = inScreen - inSize;
        return room >= kInset ? kInset : room > 0 ? room : 0;
    };
    return POINT{place(inWidth, GetSystemMetrics(SM_CXSCREEN)), place(inHeight, GetSystemMetrics(SM_CYSCREEN))};
}

void FakePumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
