// Runs a program of this build as a child process and collects its exit code and
// everything it wrote (standard output and error together), with a time limit.
#pragma once

#include <string>

struct ChildResult {
    bool        started = false;
    bool        timedOut = false;
    unsigned long exitCode = 0;
    std::string output;
};

// inProgram: a build path (Unix paths through drive Z:); inArgs: the rest of the command line.
ChildResult RunChild(const char* inProgram, const std::wstring& inArgs, unsigned long inTimeoutMS = 60000);
