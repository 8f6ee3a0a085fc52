// The figures of an engine run through the bridge, which the stand-in cannot watch in its
// own process: the probe engine (probe_engine/) takes them in the bridge process into a
// record in a section the stand-in made. The stand-in creates the section under a fresh
// name, writes which engine the probe is to run, and names the section in its environment,
// which the bridge it starts inherits; the probe opens it by that name. Both sides check
// the record's header before they use it.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "EngineFigures.h"

// The environment variable that names the section.
extern const char kEngineFiguresVariable[];

struct EngineFiguresRecord {
    uint32_t      magic;            // kMagic
    uint32_t      size;             // sizeof(EngineFiguresRecord)
    char          engineFile[64];   // the library the probe runs, a file name beside the probe
    char          probeProgram[64]; // the program the probe runs in (its file name), by the probe
    uint32_t      probeWordBits;    // 32 or 64: that process's pointer size
    uint32_t      reserved;
    EngineFigures figures;

    static constexpr uint32_t kMagic = 0x46474C50;   // "PLGF"
};
static_assert(sizeof(EngineFiguresRecord) == 144 + sizeof(EngineFigures), "EngineFiguresRecord layout");
static_assert(offsetof(EngineFiguresRecord, size) == 4 && offsetof(EngineFiguresRecord, engineFile) == 8 &&
              offsetof(EngineFiguresRecord, probeProgram) == 72 && offsetof(EngineFiguresRecord, probeWordBits) == 136 &&
              offsetof(EngineFiguresRecord, figures) == 144, "EngineFiguresRecord layout");

class EngineFiguresSection {
public:
    EngineFiguresSection() = default;
    ~EngineFiguresSection() { Close(); }
    EngineFiguresSection(const EngineFiguresSection&) = delete;
    EngineFiguresSection& operator=(const EngineFiguresSection&) = delete;

    // Stand-in side: a new section under a fresh name, its record started for the engine
    // file inEngineFile, and the name put into this process's environment.
    bool Create(const char* inEngineFile, std::string* outError);
    // Probe side: the section the environment names, when its record's header holds.
    bool OpenNamedInEnvironment();
    // Unmaps it (the stand-in side also takes the name out of its environment).
    void Close();
    bool IsOpen() const { return mRecord != nullptr; }

    // Where the probe takes its figures; null when closed.
    EngineFigures* Figures() { return mRecord != nullptr ? &mRecord->figures : nullptr; }
    // The figures as they are now, their texts ended; false when closed or the header no
    // longer holds.
    bool Read(EngineFigures* outFigures) const;
    // The engine file the record names, when it is a bare file name.
    bool EngineFile(std::wstring* outName) const;
    // Probe side: notes the program and pointer size of this process.
    void NoteProbeProcess();
    // Stand-in side: what the probe noted ("" and 0 before it did).
    std::string ProbeProgram() const;
    uint32_t ProbeWordBits() const { return HeaderHolds() ? mRecord->probeWordBits : 0; }

private:
    bool HeaderHolds() const;

    HANDLE               mSection = nullptr;
    EngineFiguresRecord* mRecord = nullptr;
    bool                 mCreated = false;
};
