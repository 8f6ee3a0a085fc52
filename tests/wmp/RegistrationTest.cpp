// Registration through regsvr32 (the class key, replaced on every registration, and the
// type library), unregistration, and the plug-in broadcast after each, failures too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "WMPRegistrar.h"
#include "WMPTestSupport.h"
#include "NativeText.h"

namespace {

const wchar_t kDescription[] = L"Polar Lights for Windows Media Player";

RegTree ExpectedClassTree(const std::wstring& inDllPath = WmpDllPath())
{
    RegTree tree;
    tree[L""][L""] = kDescription;
    tree[L"InprocServer32"][L""] = inDllPath;
    tree[L"InprocServer32"][L"ThreadingModel"] = L"Apartment";
    tree[L"TypeLib"][L""] = kLibID;
    return tree;
}

std::wstring Quoted(const std::wstring& inPath)
{
    return L"\"" + inPath + L"\"";
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCOM.Ok());
        ASSERT_TRUE(mBroadcasts.Ok());
        // A clean start whatever an earlier run left.
        RunProcess(L"regsvr32.exe /u /s " + Quoted(WmpDllPath()));
        mBase = mBroadcasts.WaitFor(1);
    }

    void TearDown() override { RunProcess(L"regsvr32.exe /u /s " + Quoted(WmpDllPath())); }

    long Regsvr(const wchar_t* inSwitches)
    {
        return RunProcess(std::wstring(L"regsvr32.exe ") + inSwitches + L" " + Quoted(WmpDllPath()));
    }

    // Broadcasts since SetUp, waiting for inWant of them.
    int NewBroadcasts(int inWant) { return mBroadcasts.WaitFor(mBase + inWant) - mBase; }

    ScopedApartment mCOM;
    BroadcastCounter mBroadcasts;
    int mBase = 0;
};

TEST_F(RegistrationTest, RegistersExactlyTheClassKeysAndALoadableTypeLibrary)
{
    ASSERT_EQ(0, Regsvr(L"/s"));
    EXPECT_EQ(1, NewBroadcasts(1));

    RegTree tree;
    ASSERT_TRUE(ReadRegTree(kClassKey, &tree));
    EXPECT_EQ(ExpectedClassTree(), tree);

    ITypeLib* lib = nullptr;
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_NEBULON_WMPLib, 1, 0, 0, &lib));
    ITypeInfo* coclass = nullptr;
    EXPECT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Nebulon_WMP, &coclass));
    if (coclass != nullptr)
        coclass->Release();
    lib->Release();
    BSTR path = nullptr;
    ASSERT_EQ(S_OK, QueryPathOfRegTypeLib(LIBID_NEBULON_WMPLib, 1, 0, 0, &path));
    EXPECT_EQ(WmpDllPath(), std::wstring(path));
    SysFreeString(path);

    // The type library's registration also names the dual interface.
    RegTree iface;
    ASSERT_TRUE(ReadRegTree(kInterfaceKey, &iface));
    EXPECT_EQ(L"INebulon_WMP", iface[L""][L""]);
    EXPECT_EQ(kLibID, iface[L"TypeLib"][L""]);
}

TEST_F(RegistrationTest, RegisteringAgainReplacesTheClassKey)
{
    ASSERT_EQ(0, Regsvr(L"/s"));
    // What an older version (or someone else) left in the class key.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(kClassKey) + L"\\Stale").c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT,
                                             (std::wstring(kClassKey) + L"\\InprocServer32").c_str(), 0, nullptr,
                                             0, KEY_WRITE, nullptr, &key, nullptr));
    const wchar_t old[] = L"old";
    RegSetValueExW(key, L"Extra", 0, REG_SZ, (const BYTE*) old, sizeof(old));
    RegCloseKey(key);

    ASSERT_EQ(0, Regsvr(L"/s"));
    EXPECT_EQ(2, NewBroadcasts(2));
    RegTree tree;
    ASSERT_TRUE(ReadRegTree(kClassKey, &tree));
    EXPECT_EQ(ExpectedClassTree(), tree);
}

TEST_F(RegistrationTest, UnregisteringRemovesTheClassAndTypeLibraryAndKeepsCLSID)
{
    ASSERT_EQ(0, Regsvr(L"/s"));
    ASSERT_TRUE(RegKeyExists(kClassKey));
    ASSERT_TRUE(RegKeyExists(kTypeLibKey));

    ASSERT_EQ(0, Regsvr(L"/u /s"));
    EXPECT_EQ(2, NewBroadcasts(2));
    EXPECT_FALSE(RegKeyExists(kClassKey));
    EXPECT_FALSE(RegKeyExists(kTypeLibKey));
    EXPECT_FALSE(RegKeyExists(kInterfaceKey));
    EXPECT_TRUE(RegKeyExists(L"CLSID"));
    // Other classes stay: the system's registrar, for one.
    EXPECT_TRUE(RegKeyExists(L"CLSID\\{44EC053A-400F-11D0-9DCD-00A0C90391D3}"));
    ITypeLib* lib = nullptr;
    EXPECT_NE(S_OK, LoadRegTypeLib(LIBID_NEBULON_WMPLib, 1, 0, 0, &lib));
    if (lib != nullptr)
        lib->Release();
}

// Whether inPath is inKey or lies below it (registry names compare without case).
bool IsAtOrBelow(const std::wstring& inPath, const wchar_t* inKey)
{
    const size_t n = wcslen(inKey);
    return inPath.size() >= n && _wcsnicmp(inPath.c_str(), inKey, n) == 0 &&
           (inPath.size() == n || inPath[n] == L'\\');
}

// The keys of inAfter that are new or changed against inBefore, and those of inBefore
// that are gone.
std::vector<std::wstring> ChangedKeys(const RegTree& inBefore, const RegTree& inAfter)
{
    std::vector<std::wstring> out;
    for (const auto& key : inAfter) {
        auto was = inBefore.find(key.first);
        if (was == inBefore.end() || was->second != key.second)
            out.push_back(key.first);
    }
    for (const auto& key : inBefore)
        if (inAfter.find(key.first) == inAfter.end())
            out.push_back(L"(gone) " + key.first);
    return out;
}

// The library copied into folders whose names the registration script must take as
// plain text: quotes, a name that is itself script, replacement marks, blanks and letters
// beyond ASCII. Each time exactly the class key (with the copy's path), the type library
// and its interface change in HKEY_CLASSES_ROOT; the class is created from the copy; and
// unregistering gives back HKEY_CLASSES_ROOT as it was.
TEST_F(RegistrationTest, AFolderOfAnyNameRegistersExactlyTheClassAndUnregistersWithoutTrace)
{
    const wchar_t* const names[] = {
        L"O'Brien's Lights",
        L"x' } NoRemove Evil { val y = s 'z",
        L"100% Lights %MODULE% %%",
        L"Polar Lights \u00C6r\u00F8 \u00DCber \u5317\u6975\u5149",
    };
    RegTree before;
    ASSERT_TRUE(ReadRegTree(L"", &before));
    int broadcasts = 0;
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Narrow(name));
        TempFolder dir;
        const std::wstring folder = Widen(dir.MakeFolder(Narrow(name)));
        const std::wstring dll = folder + L"\\PolarLights_WMP.dll";
        ASSERT_TRUE(CopyFileW(WmpDllPath().c_str(), dll.c_str(), FALSE));

        ASSERT_EQ(0, RunProcess(L"regsvr32.exe /s " + Quoted(dll)));
        ++broadcasts;
        EXPECT_EQ(broadcasts, NewBroadcasts(broadcasts));
        RegTree classKey;
        EXPECT_TRUE(ReadRegTree(kClassKey, &classKey));
        EXPECT_EQ(ExpectedClassTree(dll), classKey);
        BSTR path = nullptr;
        EXPECT_EQ(S_OK, QueryPathOfRegTypeLib(LIBID_NEBULON_WMPLib, 1, 0, 0, &path));
        EXPECT_EQ(dll, std::wstring(path != nullptr ? path : L""));
        SysFreeString(path);
        RegTree registered;
        ASSERT_TRUE(ReadRegTree(L"", &registered));
        // A 64-bit process's type-library registration also writes the library and its
        // interface into the 32-bit view (the system's doing: the keys are shared between
        // the views), and takes them away again with it.
        const std::wstring typeLib32 = std::wstring(L"Wow6432Node\\") + kTypeLibKey;
        const std::wstring interface32 = std::wstring(L"Wow6432Node\\") + kInterfaceKey;
        const bool k64 = sizeof(void*) == 8;
        for (const std::wstring& key : ChangedKeys(before, registered))
            EXPECT_TRUE(IsAtOrBelow(key, kClassKey) || IsAtOrBelow(key, kTypeLibKey) ||
                        IsAtOrBelow(key, kInterfaceKey) ||
                        (k64 && (IsAtOrBelow(key, typeLib32.c_str()) || IsAtOrBelow(key, interface32.c_str()))))
                << "registration touched " << Narrow(key);

        IUnknown* object = nullptr;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_Nebulon_WMP, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(&object)));
        EXPECT_NE(nullptr, GetModuleHandleW(dll.c_str()));
        if (object != nullptr)
            object->Release();
        CoFreeUnusedLibrariesEx(0, 0);

        ASSERT_EQ(0, RunProcess(L"regsvr32.exe /u /s " + Quoted(dll)));
        ++broadcasts;
        EXPECT_EQ(broadcasts, NewBroadcasts(broadcasts));
        RegTree after;
        ASSERT_TRUE(ReadRegTree(L"", &after));
        for (const std::wstring& key : ChangedKeys(before, after))
            ADD_FAILURE() << "left after unregistering: " << Narrow(key);
    }
}

// ---------------------------------------------------------------------------------
// A registrar of the test's own, registered for this process only: it records what the
// server asks and fails the script as told.

class FailingRegistrar : public IRegistrar, public IClassFactory {
public:
    HRESULT mScriptResult = E_ACCESSDENIED;
    std::vector<std::wstring> mReplacements;   // "KEY=item"
    std::vector<std::wstring> mScripts;        // "register|unregister module id type"

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override
    {
        *outObject = nullptr;
        if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IClassFactory))
            *outObject = static_cast<IClassFactory*>(this);
        else if (IsEqualIID(inIID, kIID_IRegistrar))
            *outObject = static_cast<IRegistrar*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* inOuter, REFIID inIID, void** outObject) override
    {
        if (inOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        return static_cast<IRegistrar*>(this)->QueryInterface(inIID, outObject);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE AddReplacement(LPCOLESTR inKey, LPCOLESTR inItem) override
    {
        mReplacements.push_back(std::wstring(inKey) + L"=" + inItem);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ClearReplacements() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResourceRegisterSz(LPCOLESTR, LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResourceUnregisterSz(LPCOLESTR, LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FileRegister(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FileUnregister(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StringRegister(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StringUnregister(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResourceRegister(LPCOLESTR inFile, UINT inID, LPCOLESTR inType) override
    {
        mScripts.push_back(L"register " + std::wstring(inFile) + L" " + std::to_wstring(inID) + L" " + inType);
        return mScriptResult;
    }
    HRESULT STDMETHODCALLTYPE ResourceUnregister(LPCOLESTR inFile, UINT inID, LPCOLESTR inType) override
    {
        mScripts.push_back(L"unregister " + std::wstring(inFile) + L" " + std::to_wstring(inID) + L" " + inType);
        return mScriptResult;
    }
};

TEST_F(RegistrationTest, AFailingScriptStopsTheRegistrationAndStillBroadcasts)
{
    FailingRegistrar registrar;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(kCLSID_Registrar, static_cast<IClassFactory*>(&registrar),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    HMODULE dll = LoadLibraryW(WmpDllPath().c_str());
    ASSERT_NE(nullptr, dll);
    auto regsvr = Export<DllRegisterServerProc>(dll, "DllRegisterServer");
    auto unregsvr = Export<DllRegisterServerProc>(dll, "DllUnregisterServer");
    ASSERT_NE(nullptr, regsvr);
    ASSERT_NE(nullptr, unregsvr);

    EXPECT_EQ(E_ACCESSDENIED, regsvr());
    EXPECT_EQ(1, NewBroadcasts(1));
    // Stopped at the script: no class key, and the type library was not registered.
    EXPECT_FALSE(RegKeyExists(kClassKey));
    EXPECT_FALSE(RegKeyExists(kTypeLibKey));

    // Registered for real (by regsvr32, with the system's registrar), then unregistered
    // here with a script that fails: the type library stays registered as well.
    ASSERT_EQ(0, Regsvr(L"/s"));
    EXPECT_EQ(2, NewBroadcasts(2));
    ASSERT_TRUE(RegKeyExists(kTypeLibKey));
    registrar.mScriptResult = E_UNEXPECTED;
    EXPECT_EQ(E_UNEXPECTED, unregsvr());
    EXPECT_EQ(3, NewBroadcasts(3));
    EXPECT_TRUE(RegKeyExists(kClassKey));
    EXPECT_TRUE(RegKeyExists(kTypeLibKey));

    const std::wstring dllPath = WmpDllPath();
    const std::vector<std::wstring> replacements = {
        L"CLSID={6B79AE43-8BE5-4CA5-8DA7-64787EF97034}",
        L"LIBID={106C4398-1D7B-4546-B72F-3B8C6CFCCC03}",
        L"DESCRIPTION=Polar Lights for Windows Media Player",
        L"THREADING=Apartment",
        L"MODULE=" + dllPath,
    };
    std::vector<std::wstring> both = replacements;
    both.insert(both.end(), replacements.begin(), replacements.end());
    EXPECT_EQ(both, registrar.mReplacements);
    const std::vector<std::wstring> scripts = {
        L"register " + dllPath + L" 104 REGISTRY",
        L"unregister " + dllPath + L" 104 REGISTRY",
    };
    EXPECT_EQ(scripts, registrar.mScripts);

    CoRevokeClassObject(cookie);
    FreeLibrary(dll);
}

}  // namespace
