// The library as a COM server, loaded directly: its export table, its version block, its
// embedded type library, the class object and the module lock count behind
// DllCanUnloadNow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeText.h"
#include "WMPPublishedIDs.h"
#include "WMPTestSupport.h"

namespace {

// Each test loads the DLL for itself and reaches it through two of its exports, so nothing has to
// be registered. mCOM is a member, so COM is up before SetUp loads the DLL and goes down only
// after TearDown has freed it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCOM.Ok());
        mDll = LoadLibraryW(WmpDllPath().c_str());
        ASSERT_NE(nullptr, mDll);
        mCanUnload = Export<DllCanUnloadNowProc>(mDll, "DllCanUnloadNow");
        mGetClass = Export<DllGetClassObjectProc>(mDll, "DllGetClassObject");
        ASSERT_NE(nullptr, mCanUnload);
        ASSERT_NE(nullptr, mGetClass);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at an assertion, so the handle may still be null.
        // A test that frees the library itself must null mDll, or the module would be freed twice.
        if (mDll != nullptr)
            FreeLibrary(mDll);
    }

    // The caller owns the reference and must release it. The EXPECT records a failure but does not
    // end the test, so a null pointer can come back.
    IClassFactory* Factory()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(S_OK, mGetClass(CLSID_Nebulon_WMP, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        return factory;
    }

    ScopedApartment mCOM;
    HMODULE mDll = nullptr;
    DllCanUnloadNowProc mCanUnload = nullptr;
    DllGetClassObjectProc mGetClass = nullptr;
};

TEST_F(ServerTest, ExportsExactlyTheFourServerEntriesAtOrdinalsOneToFour)
{
    // A module handle is the address at which the image is mapped, so the relative addresses in
    // the headers below are turned into pointers by adding them to this base.
    const BYTE* base = reinterpret_cast<const BYTE*>(mDll);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(0u, dir.VirtualAddress);
    const IMAGE_EXPORT_DIRECTORY* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    EXPECT_EQ(1u, exp->Base);
    EXPECT_EQ(4u, exp->NumberOfFunctions);
    // A hard stop, unlike the two checks above: the loop reads four entries of the name table and
    // must not run past a shorter one.
    ASSERT_EQ(4u, exp->NumberOfNames);

    // The export name table is sorted by name, so this list is alphabetical. The ordinals follow
    // the same order, which is why one index serves for both.
    const char* const names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                 "DllUnregisterServer"};
    const DWORD* nameRVAs = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
    const WORD* ordinals = reinterpret_cast<const WORD*>(base + exp->AddressOfNameOrdinals);
    for (DWORD i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], reinterpret_cast<const char*>(base + nameRVAs[i]));
        EXPECT_EQ(i, ordinals[i]);   // index into the address table: ordinal i + 1
        FARPROC byName = GetProcAddress(mDll, names[i]);
        EXPECT_NE(nullptr, byName);
        // GetProcAddress takes an ordinal in place of a name pointer, and ordinals start at the
        // base of 1: for i = 2 both lookups must find DllRegisterServer, by name and as ordinal 3.
        EXPECT_EQ(byName, GetProcAddress(mDll, MAKEINTRESOURCEA(i + 1)));
    }
}

TEST_F(ServerTest, VersionBlockAnnouncesSelfRegistration)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(WmpDllPath().c_str(), &handle);
    ASSERT_NE(0u, size);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(WmpDllPath().c_str(), 0, size, block.data()));

    // VerQueryValueW hands out pointers into block, so nothing is freed and block has to outlive
    // fixed, translation and value.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // Each half packs two 16-bit numbers, the higher one first: 0x00010000 is 1.0 and 0x00000001
    // is 0.1, together the 1, 0, 0, 1 that the strings below spell out.
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &len));
    // Four bytes are one pair of language and code page. 0x0409 and 1200, which is 0x04B0,
    // together make the block name 040904B0 used for the strings below.
    ASSERT_EQ(4u, len);
    EXPECT_EQ(0x0409, translation[0]);
    EXPECT_EQ(1200, translation[1]);

    const struct {
        const wchar_t* name;
        const wchar_t* want;
    } texts[] = {
        {L"FileVersion", L"1, 0, 0, 1"},
        {L"ProductVersion", L"1, 0, 0, 1"},
        {L"InternalName", L"PolarLights_WMP"},
        {L"OriginalFilename", L"PolarLights_WMP.DLL"},
        {L"ProductName", L"PolarLights_WMP Module"},
        {L"OLESelfRegister", L""},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(Narrow(t.name));
        wchar_t* value = nullptr;
        std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + t.name;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &len));
        EXPECT_EQ(std::wstring(t.want), std::wstring(value));
    }
}

TEST_F(ServerTest, EmbeddedTypeLibraryDescribesTheLibraryInterfaceAndClass)
{
    ITypeLib* lib = nullptr;
    // REGKIND_NONE loads the library without registering it, so the test leaves the registry as it
    // was.
    ASSERT_EQ(S_OK, LoadTypeLibEx(WmpDllPath().c_str(), REGKIND_NONE, &lib));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(LIBID_NEBULON_WMPLib, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(0u, attr->lcid);
    // A 64-bit DLL's library must say so: registered as win32 it would write its own path
    // over the 32-bit DLL's.
    EXPECT_EQ(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, attr->syskind);
    lib->ReleaseTLibAttr(attr);

    BSTR name = nullptr;
    BSTR help = nullptr;
    // Index -1 means the library itself and not one of its types. The strings belong to the
    // caller, and name and help are used again further down, so each pair is freed before the next
    // call.
    ASSERT_EQ(S_OK, lib->GetDocumentation(-1, &name, &help, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"NEBULON_WMPLib"), std::wstring(name));
    EXPECT_EQ(std::wstring(L"Mistvale for Windows Media Player"), std::wstring(help));
    SysFreeString(name);
    SysFreeString(help);

    // The interface: dual, automation-compatible, derived from IDispatch, no members.
    ITypeInfo* disp = nullptr;
    // A dual interface has two descriptions. Looking it up by GUID gives the dispatch one, whose
    // kind is TKIND_DISPATCH; the vtable one is reached from it below.
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(IID_INebulon_WMP, &disp));
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(S_OK, disp->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_DISPATCH, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    disp->ReleaseTypeAttr(ta);
    ASSERT_EQ(S_OK, disp->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"INebulon_WMP"), std::wstring(name));
    EXPECT_EQ(std::wstring(L"INebulon_WMP Interface"), std::wstring(help));
    SysFreeString(name);
    SysFreeString(help);
    HREFTYPE vtblRef = 0;
    // On a dual interface the index -1 leads from the dispatch description to the vtable
    // description of the same interface.
    ASSERT_EQ(S_OK, disp->GetRefTypeOfImplType(-1, &vtblRef));
    ITypeInfo* vtbl = nullptr;
    ASSERT_EQ(S_OK, disp->GetRefTypeInfo(vtblRef, &vtbl));
    ASSERT_EQ(S_OK, vtbl->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_INTERFACE, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    // No functions of its own and a single base, which the lines below follow by index 0 to
    // IDispatch.
    EXPECT_EQ(0, ta->cFuncs);
    EXPECT_EQ(1, ta->cImplTypes);
    vtbl->ReleaseTypeAttr(ta);
    HREFTYPE baseRef = 0;
    ASSERT_EQ(S_OK, vtbl->GetRefTypeOfImplType(0, &baseRef));
    ITypeInfo* base = nullptr;
    ASSERT_EQ(S_OK, vtbl->GetRefTypeInfo(baseRef, &base));
    ASSERT_EQ(S_OK, base->GetTypeAttr(&ta));
    EXPECT_TRUE(IsEqualGUID(IID_IDispatch, ta->guid));
    base->ReleaseTypeAttr(ta);
    base->Release();
    vtbl->Release();
    disp->Release();

    // The class: creatable, INebulon_WMP its default interface, the library's help string.
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Nebulon_WMP, &coclass));
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&ta));
    EXPECT_EQ(TKIND_COCLASS, ta->typekind);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(1, ta->cImplTypes);
    coclass->ReleaseTypeAttr(ta);
    INT implFlags = 0;
    ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(0, &implFlags));
    EXPECT_TRUE(implFlags & IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE implRef = 0;
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(0, &implRef));
    ITypeInfo* impl = nullptr;
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(implRef, &impl));
    ASSERT_EQ(S_OK, impl->GetTypeAttr(&ta));
    EXPECT_TRUE(IsEqualGUID(IID_INebulon_WMP, ta->guid));
    impl->ReleaseTypeAttr(ta);
    impl->Release();
    ASSERT_EQ(S_OK, coclass->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"Nebulon_WMP"), std::wstring(name));
    EXPECT_EQ(std::wstring(L"Mistvale for Windows Media Player"), std::wstring(help));
    SysFreeString(name);
    SysFreeString(help);
    coclass->Release();
    lib->Release();
}

TEST_F(ServerTest, DllGetClassObjectServesOnlyTheOneClass)
{
    // A non-null junk value, so that the checks for nullptr prove the call has cleared the
    // pointer. It is never dereferenced.
    IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(E_POINTER, mGetClass(CLSID_Nebulon_WMP, IID_IClassFactory, nullptr));
    // Any other class, the registrar's for one.
    const CLSID other = {0x44EC053A, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, mGetClass(other, IID_IClassFactory, reinterpret_cast<void**>(&out)));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, mGetClass(IID_INebulon_WMP, IID_IClassFactory, reinterpret_cast<void**>(&out)));
    // The class object answers IUnknown and IClassFactory and is the same object each time.
    IClassFactory* first = Factory();
    IClassFactory* second = Factory();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, mGetClass(CLSID_Nebulon_WMP, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<IUnknown*>(first), unknown);
    out = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(E_NOINTERFACE, mGetClass(CLSID_Nebulon_WMP, kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&out)));
    EXPECT_EQ(nullptr, out);
    unknown->Release();
    second->Release();
    first->Release();
}

TEST_F(ServerTest, CreateInstanceChecksPointerAndAggregation)
{
    IClassFactory* factory = Factory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, kWMPIID_IWMPEffects2, nullptr));

    // An outer object may only ask for IUnknown; the out pointer is cleared first.
    struct Outer : IUnknown {
        // The count starts with the test's own reference. The object lives on the stack, so
        // Release only counts down and deletes nothing.
        LONG refs = 1;
        int queries = 0;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** outObject) override
        {
            ++queries;
            *outObject = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG) ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return (ULONG) --refs; }
    } outer;
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, kWMPIID_IWMPEffects2, &out));
    EXPECT_EQ(nullptr, out);

    // Aggregated: the inner unknown is handed out; the faces delegate to the outer object.
    IUnknown* inner = nullptr;
    // The pointer handed out here is the object's own IUnknown, which answers queries itself.
    // Interfaces obtained through it pass QueryInterface, AddRef and Release on to the outer
    // object.
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    ASSERT_NE(nullptr, inner);
    IWMPEffects2* effects = nullptr;
    ASSERT_EQ(S_OK, inner->QueryInterface(kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&effects)));
    EXPECT_EQ(2, outer.refs);   // the face's reference went to the outer object
    IDispatch* disp = nullptr;
    // The outer object refuses every query, so this result together with the count of 1 shows that
    // the call went there.
    EXPECT_EQ(E_NOINTERFACE, effects->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
    EXPECT_EQ(1, outer.queries);
    effects->Release();
    EXPECT_EQ(1, outer.refs);
    EXPECT_EQ(S_FALSE, mCanUnload());
    // The inner count never saw the reference held through effects, so this is the last one and
    // the object goes.
    EXPECT_EQ(0u, inner->Release());

    // A failed query destroys the new object again.
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    factory->Release();
    // S_OK needs every count to be back at nothing, so it also shows that the object of the failed
    // CreateInstance above is gone.
    EXPECT_EQ(S_OK, mCanUnload());
}

TEST_F(ServerTest, DllCanUnloadNowFollowsObjectsClassObjectAndLocks)
{
    EXPECT_EQ(S_OK, mCanUnload());

    IClassFactory* factory = Factory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(S_FALSE, mCanUnload());
    factory->AddRef();
    factory->Release();
    EXPECT_EQ(S_FALSE, mCanUnload());

    // LockServer keeps the server after the class object is let go.
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    IWMPEffects2* effects = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&effects)));
    factory->Release();
    EXPECT_EQ(S_FALSE, mCanUnload());
    // The locks belong to the module, not to the reference they were made through, so a newly
    // fetched class object can take both back.
    factory = Factory();
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory->Release();
    // Only the object is left.
    EXPECT_EQ(S_FALSE, mCanUnload());
    effects->AddRef();
    // AddRef took the count to 2, so this returns 1 and the server must stay; only the next
    // Release, to 0, lets it go.
    EXPECT_EQ(1u, effects->Release());
    EXPECT_EQ(S_FALSE, mCanUnload());
    EXPECT_EQ(0u, effects->Release());
    EXPECT_EQ(S_OK, mCanUnload());
}

}  // namespace

// A player that frees the library while an object still draws (ignoring
// DllCanUnloadNow): no redraw timer of the library may fire afterwards.
TEST_F(ServerTest, FreedWhileDrawingLeavesNoTimerBehind)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PolarEarlyUnload";
    RegisterClassW(&wc);
    HWND wind = CreateWindowExW(0, wc.lpszClassName, L"vis", WS_OVERLAPPED, 0, 0, 200, 150, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(nullptr, wind);
    IClassFactory* factory = Factory();
    ASSERT_NE(nullptr, factory);
    IWMPEffects2* effects = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, kWMPIID_IWMPEffects2, reinterpret_cast<void**>(&effects)));
    factory->Release();
    TimedLevel block;
    memset(&block, 128, sizeof(block));
    ASSERT_EQ(S_OK, effects->Create(wind));
    ASSERT_EQ(S_OK, effects->RenderWindowed(&block, FALSE));
    PumpFor(250);   // the timer runs (every 106 ms without an engine)

    // The object is left behind with the library gone, as such a player leaves it.
    FreeLibrary(mDll);
    // TearDown must not free the module again. effects is not released either, now or later,
    // because its code is no longer mapped.
    mDll = nullptr;
    // If another reference kept the DLL mapped, a timer left behind would still find its code and
    // the rest would prove nothing.
    ASSERT_EQ(nullptr, GetModuleHandleW(WmpDllPath().c_str()));
    MSG msg;
    // Longer than three timer periods of 106 ms, 318 in all, so a timer left behind would come due
    // in this time and call into unmapped code.
    PumpFor(400);
    EXPECT_FALSE(PeekMessageW(&msg, wind, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    DestroyWindow(wind);
}
