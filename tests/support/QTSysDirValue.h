// The folder of a media library registered for a test: the value QTSysDir under one root
// (HKLM or HKCU), as an installed library records it, taken away again with the object.
#pragma once

#include <windows.h>

#include <string>

class QTSysDirValue {
public:
    QTSysDirValue(HKEY inRoot, const std::wstring& inDir);
    // Removes the value, and the keys above it when nothing else is left in them.
    ~QTSysDirValue();
    QTSysDirValue(const QTSysDirValue&) = delete;
    QTSysDirValue& operator=(const QTSysDirValue&) = delete;

    bool Ok() const { return mOk; }
    // Clears the value under both roots, whoever set it.
    static void RemoveAll();

private:
    HKEY mRoot;
    bool mOk;
};
