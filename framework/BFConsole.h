// The framework's message writer: one call writes one line to the log file, standard
// output and/or an installed console. The iTunes plug-in's only message is the
// shutdown warning; the log gets a dated banner the first time a process writes to it.
#pragma once

typedef char BFCStr[256];  // zero-terminated text of at most 255 bytes

// Flags of bf_puts_proc, combinable.
const long kBFPutsLogFile = 1;
const long kBFPutsStdOut = 2;
const long kBFPutsConsole = 4;

// A text sink a host may install in gBFConsole; the framework installs none.
class BFConsole {
public:
    BFConsole() : mContentSeed(0) {}
    virtual ~BFConsole() {}

    // Shows inLen bytes of inStr (negative: up to its zero byte). inFlags is 0 from
    // the framework. Implementations bump mContentSeed whenever what they show changes.
    virtual void Output(const char* inStr, long inLen, long inFlags) = 0;

    long mContentSeed;
};

extern BFConsole* gBFConsole;

// The log file's name, and the folder it goes in (with its trailing '\'; empty: the
// process's current directory).
extern BFCStr gBFLogFileName;
extern BFCStr gBFLogFileDir;

// Writes inMsg as one line to the sinks in inFlags, prefixed "[name:line] " when inFile
// is given (name: the text after its last '\'). The log file is opened and closed per
// message; failures to open it are ignored and the other sinks still served.
void bf_puts_proc(const char* inFile, long inLine, long inFlags, const char* inMsg);

// Hands inStr to gBFConsole's Output (inStr, -1, 0) when one is installed.
void BFConsole_puts(const char* inStr);
