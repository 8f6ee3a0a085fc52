// Real folders, files and libraries for the engine-loading tests: private temporary
// folders and engines installed into the prefix's "Brightfold" folders (and removed
// again). Built test libraries are reached with doubles::NativePath.
#pragma once

#include <string>

#include "BFFileSpec.h"
#include "DoubleLibrary.h"

namespace enginetest {


BFFileSpec SpecOf(const std::wstring& inPath);
std::string PathOf(const BFFileSpec& inSpec);

// Whether the process has the library at that path loaded.
bool IsLoaded(const std::wstring& inPath);

std::wstring CurrentDir();
std::wstring ProgramFilesDir();        // e.g. C:\Program Files
std::wstring CommonProgramFilesDir();  // e.g. C:\Program Files\Common Files
std::wstring ProgramFilesX86Dir();     // where 32-bit programs go: C:\Program Files (x86) on x64

bool IsFolder(const std::wstring& inPath);
bool IsFile(const std::wstring& inPath);
void MakeFolders(const std::wstring& inPath);   // with every missing parent
void WriteBytes(const std::wstring& inPath, const std::string& inBytes);
void CopyInto(const std::wstring& inFile, const std::wstring& inFolder);
void RemoveTree(const std::wstring& inPath);

// A fresh, empty folder of this test's own, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& Path() const { return mPath; }
    std::wstring operator/(const std::wstring& inName) const { return mPath + L"\\" + inName; }

private:
    std::wstring mPath;
};

// An engine folder <base>\Brightfold\<name>, removed with the object. The
// "Brightfold" folder is removed too when this object created it and it is empty.
class EngineInstall {
public:
    EngineInstall(const std::wstring& inBase, const std::wstring& inName);
    ~EngineInstall();

    const std::wstring& Folder() const { return mFolder; }
    std::wstring operator/(const std::wstring& inName) const { return mFolder + L"\\" + inName; }
    void WriteInfo(const std::string& inText);   // Resources\info.txt

private:
    std::wstring mBrightfold;
    std::wstring mFolder;
    bool         mMadeBrightfold;
};

// A name no other test or run uses at the same time.
std::wstring UniqueName(const wchar_t* inStem);

}  // namespace enginetest
