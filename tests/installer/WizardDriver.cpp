// installer_wizard_driver CAPTION [COMMAND LINE]: goes through a setup wizard as a user who
// accepts every page would. Starts the command (when given), waits for the top-level window
// whose title begins with CAPTION and presses its default button (Next, Install, Close...)
// whenever it is enabled and names a new step, printing each button's text (and before it
// the new lines of the wizard's list of details), until the window is gone. Then prints the
// started program's exit code. Exit 0 when the wizard ran to its end.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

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

BOOL CALLBACK MatchList(HWND inWindow, LPARAM ioFound)
{
    char name[64] = "";
    GetClassNameA(inWindow, name, sizeof(name));
    if (strcmp(name, WC_LISTVIEWA) == 0 && IsWindowVisible(inWindow)) {
        *reinterpret_cast<HWND*>(ioFound) = inWindow;
        return FALSE;
    }
    return TRUE;
}

// The lines of the wizard's list of details from ioPrinted on, as "detail: TEXT". The list
// belongs to the setup's process, so its item texts are read through memory lent there.
void PrintDetails(HWND inWizard, int* ioPrinted)
{
    HWND list = nullptr;
    EnumChildWindows(inWizard, MatchList, reinterpret_cast<LPARAM>(&list));
    if (list == nullptr)
        return;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE owner = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (owner == nullptr)
        return;
    const SIZE_T kTextBytes = 1024;
    char* lent = static_cast<char*>(VirtualAllocEx(owner, nullptr, sizeof(LVITEMA) + kTextBytes,
                                                   MEM_COMMIT, PAGE_READWRITE));
    for (; lent != nullptr && *ioPrinted < count; ++*ioPrinted) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = *ioPrinted;
        item.pszText = lent + sizeof(LVITEMA);
        item.cchTextMax = kTextBytes;
        char text[kTextBytes] = "";
        SIZE_T moved = 0;
        if (WriteProcessMemory(owner, lent, &item, sizeof(item), &moved) &&
            SendMessageA(list, LVM_GETITEMTEXTA, *ioPrinted, reinterpret_cast<LPARAM>(lent)) >= 0 &&
            ReadProcessMemory(owner, lent + sizeof(LVITEMA), text, kTextBytes - 1, &moved))
            printf("detail: %s\n", text);
    }
    if (lent != nullptr)
        VirtualFreeEx(owner, lent, 0, MEM_RELEASE);
    CloseHandle(owner);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: installer_wizard_driver CAPTION [COMMAND LINE]\n");
        return 2;
    }
    const char* caption = argv[1];
    PROCESS_INFORMATION process = {};
    bool started = false;
    if (argc > 2) {
        // The program quoted (its path may hold blanks), its arguments as they stand.
        char line[2048] = "\"";
        strncat(line, argv[2], sizeof(line) - strlen(line) - 2);
        strcat(line, "\"");
        for (int i = 3; i < argc; ++i) {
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

    // A button press is followed by a new text (next page) or by the window's end; until
    // then the same text is the same step and is not pressed again.
    char pressed[128] = "";
    int details = 0;
    while (IsWindow(wizard)) {
        if (TimedOut(start)) {
            printf("the wizard did not finish\n");
            return 1;
        }
        HWND button = GetDlgItem(wizard, IDOK);
        char text[128] = "";
        if (button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button) &&
            GetWindowTextA(button, text, sizeof(text)) > 0 && strcmp(text, pressed) != 0) {
            PrintDetails(wizard, &details);
            printf("%s\n", text);
            fflush(stdout);
            strcpy(pressed, text);
            SendMessageA(button, BM_CLICK, 0, 0);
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
