// A fresh folder under the Wine prefix's temporary folder, removed with its files
// (one level) when the object goes away.
#pragma once

#include <windows.h>

#include <string>

class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static int sSerial = 0;
        mPath = std::string(base) + "bftest-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++sSerial) + "\\";
        CreateDirectoryA(mPath.c_str(), nullptr);
    }
    ~TempFolder() {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((mPath + "*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((mPath + found.cFileName).c_str());
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        RemoveDirectoryA(mPath.c_str());
    }

    // With its trailing backslash.
    const std::string& Path() const { return mPath; }

    bool Exists(const std::string& inName) const {
        return GetFileAttributesA((mPath + inName).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

private:
    std::string mPath;
};
