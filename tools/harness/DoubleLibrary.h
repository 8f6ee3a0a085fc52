// What the bindings of the helper libraries (RecordingEngine.h, FakeQTML.h, the tests'
// doubles) and the programs that copy built DLLs around share: the Windows form of a build path, and a loaded
// module whose exports are bound by name into typed function pointers and whose call
// log is read entry by entry.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

#include "NativeText.h"

namespace doubles {

// A path the build gave (a Unix path, reached through Wine's drive Z:) in Windows form.
inline std::wstring NativePath(const char* inBuildPath)
{
    return ::NativePath(Widen(inBuildPath));
}

// Copies share the module; the one that unbinds frees it.
struct DoubleLibrary {
    HMODULE lib = nullptr;

    void Unbind()
    {
        if (lib != nullptr)
            FreeLibrary(lib);
        lib = nullptr;
    }

protected:
    // Every entry of the double's call log, in order, through its exported getter.
    template <typename Call>
    static std::vector<Call> ReadLog(bool (*inGetCall)(int inIndex, Call* outCall))
    {
        std::vector<Call> out;
        Call call;
        for (int i = 0; inGetCall(i, &call); ++i)
            out.push_back(call);
        return out;
    }

    // The export inName into outFcn; false when the module lacks it.
    template <typename T>
    bool Resolve(T& outFcn, const char* inName) const
    {
        outFcn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(lib, inName)));
        return outFcn != nullptr;
    }
};

}  // namespace doubles
