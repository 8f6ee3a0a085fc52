// The 32-bit and the 64-bit Media Player DLL registered side by side, as on 64-bit Windows
// where both players may be installed: each architecture's regsvr32 writes its own class
// key and its own type-library entry, and neither overwrites the other's path. Built for
// the 64-bit test program only (it runs in the 64-bit prefix, which runs both).
#include <gtest/gtest.h>

#include <string>

#include "WMPTestSupport.h"

namespace {

std::wstring Quoted(const std::wstring& inPath)
{
    return L"\"" + inPath + L"\"";
}

std::wstring X86DllPath()
{
    return doubles::NativePath(OTHER_ARCH_WMP_DLL);
}

// regsvr32 of the given architecture with the given switches.
long Regsvr(bool in32Bit, const wchar_t* inSwitches, const std::wstring& inDll)
{
    wchar_t dir[MAX_PATH];
    UINT len = in32Bit ? GetSystemWow64DirectoryW(dir, MAX_PATH) : GetSystemDirectoryW(dir, MAX_PATH);
    EXPECT_GT(len, 0u);
    return RunProcess(Quoted(std::wstring(dir) + L"\\regsvr32.exe") + L" " + inSwitches + L" " + Quoted(inDll));
}

// The default value of a key under HKLM\Software\Classes in one registry view; empty when
// the key is missing.
std::wstring ClassesValue(REGSAM inView, const std::wstring& inKey)
{
    HKEY key;
    std::wstring path = L"Software\\Classes\\" + inKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | inView, &key) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

class BothArchitecturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(8u, sizeof(void*));
        ASSERT_NE(GetFileAttributesW(X86DllPath().c_str()), INVALID_FILE_ATTRIBUTES)
            << "the 32-bit build's DLL is missing: " << OTHER_ARCH_WMP_DLL;
        TearDown();
    }
    void TearDown() override
    {
        Regsvr(false, L"/u /s", WmpDllPath());
        Regsvr(true, L"/u /s", X86DllPath());
    }
};

const std::wstring kInproc = std::wstring(kClassKey) + L"\\InprocServer32";
const std::wstring kLibWin32 = std::wstring(kTypeLibKey) + L"\\1.0\\0\\win32";
const std::wstring kLibWin64 = std::wstring(kTypeLibKey) + L"\\1.0\\0\\win64";

TEST_F(BothArchitecturesTest, EachRegistrationKeepsToItsOwnViewAndSystemKind)
{
    ASSERT_EQ(0, Regsvr(true, L"/s", X86DllPath()));
    ASSERT_EQ(0, Regsvr(false, L"/s", WmpDllPath()));

    EXPECT_EQ(X86DllPath(), ClassesValue(KEY_WOW64_32KEY, kInproc));
    EXPECT_EQ(WmpDllPath(), ClassesValue(KEY_WOW64_64KEY, kInproc));
    EXPECT_EQ(X86DllPath(), ClassesValue(KEY_WOW64_32KEY, kLibWin32));
    EXPECT_EQ(WmpDllPath(), ClassesValue(KEY_WOW64_64KEY, kLibWin64));

    // Taking the 64-bit one away leaves the 32-bit one as it was.
    ASSERT_EQ(0, Regsvr(false, L"/u /s", WmpDllPath()));
    EXPECT_EQ(L"", ClassesValue(KEY_WOW64_64KEY, kInproc));
    EXPECT_EQ(L"", ClassesValue(KEY_WOW64_64KEY, kLibWin64));
    EXPECT_EQ(X86DllPath(), ClassesValue(KEY_WOW64_32KEY, kInproc));
    EXPECT_EQ(X86DllPath(), ClassesValue(KEY_WOW64_32KEY, kLibWin32));

    ASSERT_EQ(0, Regsvr(true, L"/u /s", X86DllPath()));
    EXPECT_EQ(L"", ClassesValue(KEY_WOW64_32KEY, kInproc));
    EXPECT_EQ(L"", ClassesValue(KEY_WOW64_32KEY, kLibWin32));
}

}  // namespace
