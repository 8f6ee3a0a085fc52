/*
 * Starts a program with its output and error streams joined in one pipe, then polls that pipe and
 * the process in turn until the child ends, the pipe breaks or the time limit passes. A failure to
 * create the pipe or the process returns early with started false.
 */
#include "ChildProcess.h"

#include <windows.h>

#include <vector>

#include "DoubleLibrary.h"

ChildResult RunChild(const char* inProgram, const std::wstring& inArgs, unsigned long inTimeoutMS)
{
    ChildResult out;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return out;
    // Both ends were created inheritable; the child should get only the writing one.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring exe = doubles::NativePath(inProgram);
    std::wstring line = L"\"" + exe + L"\" " + inArgs;
    // CreateProcessW may write into its command line, so it gets a modifiable, zero-terminated
    // copy.
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    out.started = CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != 0;
    // While this copy of the write end is open, the pipe cannot report that its writers are gone.
    CloseHandle(writeEnd);
    if (!out.started) {
        CloseHandle(readEnd);
        return out;
    }
    // Read until the child (and anything it started) closed the pipe.
    DWORD start = GetTickCount();
    char chunk[4096];
    for (;;) {
        DWORD avail = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr))
            break;
        // Peeking does not block, unlike a read from an empty pipe, so the time limit can still be
        // checked.
        if (avail == 0) {
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
                // Drain what is left, then stop.
                DWORD got = 0;
                while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr) && avail > 0 &&
                       ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0)
                    out.output.append(chunk, got);
                break;
            }
            if (GetTickCount() - start > inTimeoutMS) {
                out.timedOut = true;
                TerminateProcess(pi.hProcess, 99);
                break;
            }
            continue;
        }
        DWORD got = 0;
        if (!ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) || got == 0)
            break;
        out.output.append(chunk, got);
    }
    // The pipe can break before the process has ended, and the exit code is final only after that.
    WaitForSingleObject(pi.hProcess, 5000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    out.exitCode = code;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(readEnd);
    return out;
}
