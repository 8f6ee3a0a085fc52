// Puts a built engine library where the plug-in searches for "Polar Lights": the
// folder Brightfold\Polar Lights under the program files folder of this Wine prefix (or
// the 32-bit one, where a 64-bit plug-in finds a 32-bit engine), with Resources\info.txt
// naming the library. Remove() takes everything away again.
#pragma once

#include <string>

class EngineInstall {
public:
    ~EngineInstall() { Remove(); }

    enum Folder { kOwnProgramFiles, kProgramFilesX86 };

    // inBuiltDll: the engine DLL as built (a Unix path is reached through drive Z:); it keeps
    // its file name (ASCII) in the engine folder.
    bool Install(const char* inBuiltDll, Folder inFolder = kOwnProgramFiles);
    // Another built library into the installed engine's folder (one the engine loads).
    bool AddBeside(const char* inBuiltDll);
    // Deletes what Install made (the library must no longer be loaded).
    void Remove();
    // Makes sure no "Polar Lights" engine exists in any engines folder.
    static void RemoveAny();

    // Where the library was installed (for binding the same module).
    const std::wstring& InstalledDll() const { return mDll; }
    // The same in 8-bit form (the prefix's folder names are ASCII).
    std::string InstalledDllA() const { return std::string(mDll.begin(), mDll.end()); }

private:
    std::wstring mBrightfold;   // set when Install made the Brightfold folder itself
    std::wstring mDir;
    std::wstring mDll;
};
