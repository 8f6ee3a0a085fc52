// Which processor a library file was built for, read from its image header before it is
// loaded. A process loads only libraries of its own architecture; SharedLibSession uses
// this to answer an engine of the other one as not found instead of as a load failure.
#pragma once

class BFLibraryArchitecture {
public:
    // True only when the file is a Windows image whose header names a processor other
    // than this process's (an x86 library for an x64 process, or the other way round).
    // A file that cannot be read or is no image is not judged: false.
    static bool IsForOtherProcessor(const wchar_t* inPath);
};
