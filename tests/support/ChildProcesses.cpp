/*
 * Counts this process's running children by program name, ignoring case, from a snapshot of all
 * processes, and can poll that count until it reaches a wanted number.
 */
#include "ChildProcesses.h"

#include <windows.h>
#include <tlhelp32.h>
#include <wchar.h>

int CountChildProcesses(const wchar_t* inExeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set first.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, inExeName) == 0)
            ++count;
    CloseHandle(snapshot);
    return count;
}

int WaitForChildProcesses(const wchar_t* inExeName, int inWant, unsigned long inMillis)
{
    DWORD start = GetTickCount();
    int count = CountChildProcesses(inExeName);
    // A failed snapshot counts as -1 and is retried like any other mismatch until the time is up.
    while (count != inWant && GetTickCount() - start < inMillis) {
        Sleep(20);
        count = CountChildProcesses(inExeName);
    }
    return count;
}
