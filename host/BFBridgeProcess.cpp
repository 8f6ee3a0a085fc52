// Starting and ending the bridge program.
#include "BFBridgeProcess.h"

#include <string.h>
#include <wchar.h>

#include "BFError.h"

BFBridgeProcess::BFBridgeProcess() : mProcess(nullptr), mJob(nullptr), mId(0), mInJob(false)
{
}

BFBridgeProcess::~BFBridgeProcess()
{
    Kill();
}

long BFBridgeProcess::Start(const BFFileSpec& inProgram, const wchar_t* inChannelName)
{
    // The members are overwritten below, so an earlier process has to be ended first or its
    // handles would be lost.
    Kill();
    wchar_t program[MAX_PATH * 2];
    if (inProgram.GetNativePathname(program, MAX_PATH * 2) <= 0 || inChannelName == nullptr)
        return kBFErrBadParam;
    if (GetFileAttributesW(program) == INVALID_FILE_ATTRIBUTES)
        return kBFErrFileNotFound;
    // The long-path prefix is not for a command line; the program's folder is one the
    // plug-in lies in, well within the ordinary limit.
    if (wcsncmp(program, L"\\\\?\\", 4) == 0 && wcslen(program) < MAX_PATH)
        memmove(program, program + 4, (wcslen(program) - 3) * sizeof(wchar_t));
    wchar_t commandLine[MAX_PATH * 2 + 128];
    // The quotes, the space and the terminator need 4 units, so the 8 allowed for here are enough
    // for the unbounded copies below.
    if (wcslen(program) + wcslen(inChannelName) + 8 > sizeof(commandLine) / sizeof(commandLine[0]))
        return kBFErrBadParam;
    wcscpy(commandLine, L"\"");
    wcscat(commandLine, program);
    wcscat(commandLine, L"\" ");
    wcscat(commandLine, inChannelName);

    // The job ties the bridge's life to this process: when the last job handle closes, even
    // because the host crashed, Windows ends what runs in it. Failing to get a job is not an
    // error; the bridge then runs without one.
    mJob = CreateJobObjectW(nullptr, nullptr);
    if (mJob != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        memset(&limits, 0, sizeof(limits));
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                                  JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        if (!SetInformationJobObject(mJob, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(mJob);
            mJob = nullptr;
        }
    }

    STARTUPINFOW startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info;
    // Suspended until it is in the job; no handle of the player is inherited.
    if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
        // The error code is read before CloseHandle(), which could replace it.
        long err = BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
        if (mJob != nullptr)
            CloseHandle(mJob);
        mJob = nullptr;
        return err;
    }
    // Assigned before the first instruction runs, so that anything the bridge starts falls under
    // the job as well.
    mInJob = mJob != nullptr && AssignProcessToJobObject(mJob, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    mProcess = info.hProcess;
    mId = info.dwProcessId;
    return 0;
}

// Gives the process inMS to leave by itself, then ends it by force. Clearing the members makes a
// second call harmless.
void BFBridgeProcess::Finish(DWORD inMS)
{
    if (mProcess != nullptr) {
        if (WaitForSingleObject(mProcess, inMS) != WAIT_OBJECT_0) {
            TerminateProcess(mProcess, 1);
            // TerminateProcess() only requests the end, so this waits, for a limited time, until
            // the process is really gone.
            WaitForSingleObject(mProcess, 5000);
        }
        CloseHandle(mProcess);
    }
    // Closing the last handle also ends any processes still left in the job.
    if (mJob != nullptr)
        CloseHandle(mJob);
    mProcess = nullptr;
    mJob = nullptr;
    mId = 0;
    mInJob = false;
}
