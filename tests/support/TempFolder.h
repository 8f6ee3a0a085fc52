// A fresh folder under the Wine prefix's temporary folder for one test, removed with
// everything in it afterwards. Files are made and read with plain Windows calls so the
// fixtures do not depend on the code under test.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();

    // UTF-8 path of the folder (no trailing separator) and of an entry in it.
    const std::string& Path() const { return mPath; }
    std::string PathOf(const std::string& inName) const { return mPath + "\\" + inName; }
    bool Exists(const std::string& inName) const;

    // Writes inData (inLen bytes) into a file in the folder; returns its UTF-8 path.
    std::string WriteFile(const std::string& inName, const char* inData, size_t inLen) const;
    std::string WriteFile(const std::string& inName, const std::string& inData) const
    {
        return WriteFile(inName, inData.data(), inData.size());
    }
    std::string MakeFolder(const std::string& inName) const;

    // Whole contents of a file, byte for byte; false when it cannot be read.
    static bool ReadAll(const std::string& inPath, std::string* outData);

private:
    std::string mPath;
};
