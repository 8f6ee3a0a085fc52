// The programs this process started that are still running, by file name (the bridge
// program a plug-in starts per engine session, for example).
#pragma once

// Running processes whose parent is this one and whose program file is inExeName.
int CountChildProcesses(const wchar_t* inExeName);
// Waits up to inMillis for that count to reach inWant; the count at the end.
int WaitForChildProcesses(const wchar_t* inExeName, int inWant, unsigned long inMillis);
