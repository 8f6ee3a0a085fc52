/*
 * Follows the DOS header's e_lfanew to the NT signature and the file header behind it, checking
 * each read before the next relies on it.
 */
#include "BFLibraryArchitecture.h"

#include <windows.h>

namespace {

// Reads inSize bytes at inOffset; false when the file is shorter.
bool ReadAt(HANDLE inFile, LONG inOffset, void* outBuf, DWORD inSize)
{
    if (SetFilePointer(inFile, inOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with fewer bytes, so the count is compared too.
    return ReadFile(inFile, outBuf, inSize, &got, nullptr) && got == inSize;
}

}  // namespace

bool BFLibraryArchitecture::IsForOtherProcessor(const wchar_t* inPath)
{
    const WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    HANDLE file = CreateFileW(inPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header;
    // The chain stops at the first failure, so header is looked at below only once filled. With
    // e_lfanew 128 the signature is read at 128 and the header at 132.
    bool image = ReadAt(file, 0, &dos, sizeof(dos)) && dos.e_magic == IMAGE_DOS_SIGNATURE &&
                 dos.e_lfanew > 0 && ReadAt(file, dos.e_lfanew, &signature, sizeof(signature)) &&
                 signature == IMAGE_NT_SIGNATURE &&
                 ReadAt(file, dos.e_lfanew + (LONG)sizeof(signature), &header, sizeof(header));
    CloseHandle(file);
    return image && header.Machine != kOwnMachine;
}
