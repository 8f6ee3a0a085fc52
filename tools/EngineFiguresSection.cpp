/*
 * Shares one record of engine figures between two processes through a named section. Create makes
 * and fills the section, then publishes its name in the environment; a process that inherits the
 * variable maps it with OpenNamedInEnvironment. The other methods check the header again on each
 * call, because the other process can write to the same memory. Close undoes either way of opening
 * and runs before each new one.
 */
#include "EngineFiguresSection.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "EngineTap.h"

const char kEngineFiguresVariable[] = "POLAR_ENGINE_FIGURES";

namespace {

const int kNameTries = 4;

// "Local\PolarLightsFigures-<process>-<a fresh random GUID>".
bool FreshName(char* outName, size_t inRoom)
{
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK)
        return false;
    std::snprintf(outName, inRoom, "Local\\PolarLightsFigures-%lu-%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  (unsigned long)GetCurrentProcessId(), (unsigned long)guid.Data1, guid.Data2, guid.Data3,
                  guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return true;
}

}  // namespace

bool EngineFiguresSection::Create(const char* inEngineFile, std::string* outError)
{
    Close();
    // sizeof does not evaluate mRecord, which is null after Close. The longest name that fits is
    // 63 characters and its terminator.
    if (inEngineFile == nullptr || std::strlen(inEngineFile) >= sizeof(mRecord->engineFile)) {
        *outError = "the engine's file name is too long for the figures record";
        return false;
    }
    char name[96];
    // Tries another name only when the last attempt left no section; a failing GUID call ends the
    // loop at once.
    for (int i = 0; i < kNameTries && mSection == nullptr; i++) {
        if (!FreshName(name, sizeof(name)))
            break;
        mSection = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(EngineFiguresRecord),
                                      name);
        // A name someone holds already is not ours to share.
        if (mSection != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
            // Closes only this handle; the section lives on for whoever made it.
            CloseHandle(mSection);
            mSection = nullptr;
        }
    }
    void* view = mSection != nullptr ? MapViewOfFile(mSection, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
    if (view == nullptr) {
        *outError = "cannot make the section for the engine's figures";
        Close();
        return false;
    }
    mRecord = static_cast<EngineFiguresRecord*>(view);
    mCreated = true;
    std::memset(mRecord, 0, sizeof(*mRecord));
    std::strcpy(mRecord->engineFile, inEngineFile);
    EngineTap::Clear(&mRecord->figures);
    // Size and magic are written after the contents, so HeaderHolds fails on a half-filled record.
    mRecord->size = sizeof(EngineFiguresRecord);
    mRecord->magic = EngineFiguresRecord::kMagic;
    // Published last, and inherited only by processes started after this point.
    SetEnvironmentVariableA(kEngineFiguresVariable, name);
    return true;
}

bool EngineFiguresSection::OpenNamedInEnvironment()
{
    Close();
    char name[96];
    DWORD len = GetEnvironmentVariableA(kEngineFiguresVariable, name, sizeof(name));
    // 0 means the variable is missing or empty; a value too long for the buffer returns the size
    // it needs, which is at least sizeof(name).
    if (len == 0 || len >= sizeof(name))
        return false;
    mSection = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    void* view = mSection != nullptr
                     ? MapViewOfFile(mSection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(EngineFiguresRecord))
                     : nullptr;
    mRecord = static_cast<EngineFiguresRecord*>(view);
    // A section smaller than the record would fault at the first figure.
    MEMORY_BASIC_INFORMATION info;
    // The order matters: HeaderHolds reads the record, so the mapped size is checked first.
    // RegionSize counts whole pages, so one 4096-byte page holds the 144 + 3776 = 3920 bytes.
    if (mRecord == nullptr || VirtualQuery(mRecord, &info, sizeof(info)) != sizeof(info) ||
        info.RegionSize < sizeof(EngineFiguresRecord) || !HeaderHolds()) {
        Close();
        return false;
    }
    return true;
}

// Can be called in any state, also twice. Only the side that created the section removes the
// variable.
void EngineFiguresSection::Close()
{
    if (mRecord != nullptr)
        UnmapViewOfFile(mRecord);
    if (mSection != nullptr)
        CloseHandle(mSection);
    if (mCreated)
        SetEnvironmentVariableA(kEngineFiguresVariable, nullptr);
    mRecord = nullptr;
    mSection = nullptr;
    mCreated = false;
}

bool EngineFiguresSection::HeaderHolds() const
{
    return mRecord != nullptr && mRecord->magic == EngineFiguresRecord::kMagic &&
           mRecord->size == sizeof(EngineFiguresRecord);
}

bool EngineFiguresSection::Read(EngineFigures* outFigures) const
{
    if (!HeaderHolds())
        return false;
    std::memcpy(outFigures, &mRecord->figures, sizeof(*outFigures));
    // The terminators go into the caller's copy, leaving the shared record untouched.
    outFigures->engineName[sizeof(outFigures->engineName) - 1] = 0;
    outFigures->hostDesc[sizeof(outFigures->hostDesc) - 1] = 0;
    return true;
}

bool EngineFiguresSection::EngineFile(std::wstring* outName) const
{
    if (!HeaderHolds())
        return false;
    // Works on a private copy, so the bytes checked are the bytes returned even if the record
    // changes meanwhile.
    char name[sizeof(mRecord->engineFile)];
    std::memcpy(name, mRecord->engineFile, sizeof(name));
    size_t len = strnlen(name, sizeof(name));
    // Refuses an empty name and one that fills all 64 bytes without a terminator.
    if (len == 0 || len == sizeof(name))
        return false;
    outName->clear();
    for (size_t i = 0; i < len; i++) {
        unsigned char c = (unsigned char)name[i];
        // A bare name: no folder, no drive, nothing but printable ASCII.
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
        outName->push_back((wchar_t)c);
    }
    // These two pass the character test but name folders.
    return *outName != L"." && *outName != L"..";
}

void EngineFiguresSection::NoteProbeProcess()
{
    if (!HeaderHolds())
        return;
    char path[MAX_PATH];
    DWORD len = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off; the program name is then left empty.
    std::string program(path, len < MAX_PATH ? len : 0);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole
    // string.
    program = program.substr(program.find_last_of("\\/") + 1);
    std::memset(mRecord->probeProgram, 0, sizeof(mRecord->probeProgram));
    // Copies at most 63 characters, so the last zero from the memset remains as terminator.
    std::strncpy(mRecord->probeProgram, program.c_str(), sizeof(mRecord->probeProgram) - 1);
    mRecord->probeWordBits = (uint32_t)(sizeof(void*) * 8);
}

std::string EngineFiguresSection::ProbeProgram() const
{
    if (!HeaderHolds())
        return std::string();
    return std::string(mRecord->probeProgram, strnlen(mRecord->probeProgram, sizeof(mRecord->probeProgram)));
}
