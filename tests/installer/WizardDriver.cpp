// installer_wizard_driver [--leave-out NAME]... CAPTION [COMMAND LINE]: goes through a setup
// wizard as a user who accepts every page would. Starts the command (when given), waits for
// the top-level window whose title begins with CAPTION and presses its default button (Next,
// Install, Close...) whenever it is enabled on a page it has not pressed it on, printing each
// button's text, until the window is gone. Then prints the started program's exit code.
// Before a button, it prints what the page shows: the new lines of the list of details
// ("detail: TEXT"), the list of components ("component: TEXT [selected|not selected]", with
// ", cannot be chosen" for a greyed-out one), and the space the chosen components need
// ("space: TEXT"). On the components page it first switches off each component whose text
// begins with a NAME given with --leave-out. Exit 0 when the wizard ran to its end.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

const DWORD kTimeoutMS = 90000;

bool TimedOut(DWORD inStart)
{
    return GetTickCount() - inStart > kTimeoutMS;
}

struct WindowSearch {
    const char* mCaption;
    HWND        mFound;
};

// The wizard's title is its caption followed by the page's (": Installation Folder").
BOOL CALLBACK MatchCaption(HWND inWindow, LPARAM ioSearch)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(ioSearch);
    char title[256] = "";
    GetWindowTextA(inWindow, title, sizeof(title));
    if (IsWindowVisible(inWindow) && strncmp(title, search->mCaption, strlen(search->mCaption)) == 0) {
        search->mFound = inWindow;
        return FALSE;
    }
    return TRUE;
}

HWND FindWizard(const char* inCaption)
{
    WindowSearch search = {inCaption, nullptr};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.mFound;
}

struct ChildSearch {
    const char* mClass;
    HWND        mFound;
};

BOOL CALLBACK MatchClass(HWND inWindow, LPARAM ioSearch)
{
    ChildSearch* search = reinterpret_cast<ChildSearch*>(ioSearch);
    char name[64] = "";
    GetClassNameA(inWindow, name, sizeof(name));
    if (strcmp(name, search->mClass) == 0 && IsWindowVisible(inWindow)) {
        search->mFound = inWindow;
        return FALSE;
    }
    return TRUE;
}

// The wizard's visible control of a window class, on whatever page it shows.
HWND FindControl(HWND inWizard, const char* inClass)
{
    ChildSearch search = {inClass, nullptr};
    EnumChildWindows(inWizard, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.mFound;
}

// Memory lent in the wizard's process, so that its controls can fill in records of ours.
class LentMemory {
public:
    LentMemory(HWND inControl, SIZE_T inBytes)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(inControl, &pid);
        mOwner = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (mOwner != nullptr)
            mBlock = static_cast<char*>(VirtualAllocEx(mOwner, nullptr, inBytes, MEM_COMMIT, PAGE_READWRITE));
    }
    ~LentMemory()
    {
        if (mBlock != nullptr)
            VirtualFreeEx(mOwner, mBlock, 0, MEM_RELEASE);
        if (mOwner != nullptr)
            CloseHandle(mOwner);
    }
    char* Block() const { return mBlock; }
    bool Put(SIZE_T inAt, const void* inData, SIZE_T inBytes) const
    {
        SIZE_T moved = 0;
        return WriteProcessMemory(mOwner, mBlock + inAt, inData, inBytes, &moved) != FALSE;
    }
    bool Get(SIZE_T inAt, void* outData, SIZE_T inBytes) const
    {
        SIZE_T moved = 0;
        return ReadProcessMemory(mOwner, mBlock + inAt, outData, inBytes, &moved) != FALSE;
    }

private:
    HANDLE mOwner = nullptr;
    char*  mBlock = nullptr;
};

// The lines of the wizard's list of details from ioPrinted on, as "detail: TEXT". The list
// belongs to the setup's process, so its item texts are read through memory lent there.
void PrintDetails(HWND inWizard, int* ioPrinted)
{
    HWND list = FindControl(inWizard, WC_LISTVIEWA);
    if (list == nullptr)
        return;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    const SIZE_T kTextBytes = 1024;
    LentMemory lent(list, sizeof(LVITEMA) + kTextBytes);
    for (; lent.Block() != nullptr && *ioPrinted < count; ++*ioPrinted) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = *ioPrinted;
        item.pszText = lent.Block() + sizeof(LVITEMA);
        item.cchTextMax = kTextBytes;
        char text[kTextBytes] = "";
        if (lent.Put(0, &item, sizeof(item)) &&
            SendMessageA(list, LVM_GETITEMTEXTA, *ioPrinted, reinterpret_cast<LPARAM>(lent.Block())) >= 0 &&
            lent.Get(sizeof(LVITEMA), text, kTextBytes - 1))
            printf("detail: %s\n", text);
    }
}

// The setup's own check-box pictures of a component, by state image: selected or not, and
// greyed out (read-only) in a second set.
const int kStateSelected = 2;
const int kStatesPerSet = 3;

// Whether the page on show is one to act on: shown, and a components list on it filled in.
// The inner dialog exists (and the button is enabled from the page before) while the
// setup is still building it, which a loaded machine lets the driver see.
bool PageReady(HWND inWizard, HWND inPage)
{
    if (inPage == nullptr || !IsWindowVisible(inPage))
        return false;
    HWND tree = FindControl(inWizard, WC_TREEVIEWA);
    return tree == nullptr || SendMessageA(tree, TVM_GETCOUNT, 0, 0) > 0;
}

// The components list, switching off those named in inLeaveOut first; then each printed.
void HandleComponents(HWND inWizard, const std::vector<const char*>& inLeaveOut)
{
    HWND tree = FindControl(inWizard, WC_TREEVIEWA);
    if (tree == nullptr)
        return;
    const SIZE_T kTextBytes = 256;
    LentMemory lent(tree, sizeof(TVITEMA) + kTextBytes);
    if (lent.Block() == nullptr)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
             item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                                reinterpret_cast<LPARAM>(item)))) {
            TVITEMA record = {};
            record.mask = TVIF_TEXT | TVIF_STATE;
            record.hItem = item;
            record.stateMask = TVIS_STATEIMAGEMASK;
            record.pszText = lent.Block() + sizeof(TVITEMA);
            record.cchTextMax = kTextBytes;
            char text[kTextBytes] = "";
            if (!lent.Put(0, &record, sizeof(record)) ||
                !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(lent.Block())) ||
                !lent.Get(0, &record, sizeof(record)) || !lent.Get(sizeof(TVITEMA), text, kTextBytes - 1))
                continue;
            int image = static_cast<int>((record.state & TVIS_STATEIMAGEMASK) >> 12);
            bool readOnly = image > kStatesPerSet;
            bool selected = (readOnly ? image - kStatesPerSet : image) == kStateSelected;
            if (pass == 0) {
                for (const char* name : inLeaveOut) {
                    if (selected && strncmp(text, name, strlen(name)) == 0) {
                        // As a user would: the item chosen, then the space bar (the setup
                        // acts on its character).
                        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                        SendMessageA(tree, WM_KEYDOWN, VK_SPACE, 0);
                        SendMessageA(tree, WM_CHAR, ' ', 0);
                        SendMessageA(tree, WM_KEYUP, VK_SPACE, 0);
                    }
                }
            } else {
                printf("component: %s [%s%s]\n", text, selected ? "selected" : "not selected",
                       readOnly ? ", cannot be chosen" : "");
            }
        }
    }
}

// The folder page's "Space required" line.
void PrintSpace(HWND inWizard)
{
    const int kSpaceRequired = 1023;
    HWND page = FindWindowExA(inWizard, nullptr, "#32770", nullptr);
    HWND line = page != nullptr ? GetDlgItem(page, kSpaceRequired) : nullptr;
    char text[128] = "";
    if (line != nullptr && IsWindowVisible(line) && GetWindowTextA(line, text, sizeof(text)) > 0)
        printf("space: %s\n", text);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> leaveOut;
    int first = 1;
    while (first + 1 < argc && strcmp(argv[first], "--leave-out") == 0) {
        leaveOut.push_back(argv[first + 1]);
        first += 2;
    }
    if (argc <= first) {
        fprintf(stderr, "usage: installer_wizard_driver [--leave-out NAME]... CAPTION [COMMAND LINE]\n");
        return 2;
    }
    const char* caption = argv[first];
    PROCESS_INFORMATION process = {};
    bool started = false;
    if (argc > first + 1) {
        // The program quoted (its path may hold blanks), its arguments as they stand.
        char line[2048] = "\"";
        strncat(line, argv[first + 1], sizeof(line) - strlen(line) - 2);
        strcat(line, "\"");
        for (int i = first + 2; i < argc; ++i) {
            strncat(line, " ", sizeof(line) - strlen(line) - 1);
            strncat(line, argv[i], sizeof(line) - strlen(line) - 1);
        }
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            printf("cannot start: %s (%lu)\n", line, GetLastError());
            return 1;
        }
        started = true;
    }

    DWORD start = GetTickCount();
    HWND wizard = nullptr;
    while ((wizard = FindWizard(caption)) == nullptr) {
        if (TimedOut(start)) {
            printf("no window \"%s\"\n", caption);
            return 1;
        }
        Sleep(50);
    }

    // A button press is followed by a new page (a new inner dialog), a new text on the same
    // page (the progress page's end) or the window's end; until then it is the same step and
    // the button is not pressed again.
    char pressed[128] = "";
    HWND pressedOn = nullptr;
    int details = 0;
    while (IsWindow(wizard)) {
        if (TimedOut(start)) {
            printf("the wizard did not finish\n");
            return 1;
        }
        HWND button = GetDlgItem(wizard, IDOK);
        HWND page = FindWindowExA(wizard, nullptr, "#32770", nullptr);
        char text[128] = "";
        if (button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button) &&
            GetWindowTextA(button, text, sizeof(text)) > 0 && (strcmp(text, pressed) != 0 || page != pressedOn) &&
            PageReady(wizard, page)) {
            HandleComponents(wizard, leaveOut);
            PrintSpace(wizard);
            PrintDetails(wizard, &details);
            printf("%s\n", text);
            fflush(stdout);
            strcpy(pressed, text);
            pressedOn = page;
            // Posted: a page that runs a dialog of its own (the finish page) answers the
            // click only when it is left.
            PostMessageA(button, BM_CLICK, 0, 0);
        }
        Sleep(100);
    }

    if (started) {
        DWORD exitCode = 0;
        if (WaitForSingleObject(process.hProcess, kTimeoutMS) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process.hProcess, &exitCode)) {
            printf("the program did not end\n");
            return 1;
        }
        printf("exit code %lu\n", exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return 0;
}
