// The effects object's faces and its answers that need no engine: capabilities, title,
// presets, property page, and IDispatch answered from the type library.
#include <string>

#include "PlayerFixture.h"
#include "WMPPublishedIDs.h"

namespace {

// Each test starts with one object in mFx that is also listed in mLeft, so the base TearDown
// disconnects and releases it even when an assertion ends the test early. A test that does its own
// final Release must clear mLeft first, or TearDown would call into an object that is gone.
class EffectsObjectTest : public PlayerTest {
protected:
    // With false here the base SetUp still removes an installed engine but installs none and
    // leaves mEngine unbound, so Calls returns an empty list in these tests.
    bool WantEngine() const override { return false; }

    void SetUp() override
    {
        PlayerTest::SetUp();
        mFx = NewEffects();
        ASSERT_NE(nullptr, mFx);
        mLeft.push_back(mFx);
    }

    IWMPEffects2* mFx = nullptr;
};

TEST_F(EffectsObjectTest, AnswersItsTwoFacesAndNothingElse)
{
    const IID* firstFace[] = {&IID_IUnknown, &IID_IDispatch, &IID_INebulon_WMP};
    const IID* secondFace[] = {&kWMPIID_IWMPEffects, &kWMPIID_IWMPEffects2};
    void* first = nullptr;
    // COM identity rests on the IUnknown address, so it is taken once as the yardstick. The
    // reference is given back at once because only the address is compared later; mFx keeps the
    // object alive.
    ASSERT_EQ(S_OK, mFx->QueryInterface(IID_IUnknown, &first));
    static_cast<IUnknown*>(first)->Release();
    for (const IID* iid : firstFace) {
        void* p = nullptr;
        EXPECT_EQ(S_OK, mFx->QueryInterface(*iid, &p));
        EXPECT_EQ(first, p);
        if (p != nullptr)
            static_cast<IUnknown*>(p)->Release();
    }
    for (const IID* iid : secondFace) {
        void* p = nullptr;
        EXPECT_EQ(S_OK, mFx->QueryInterface(*iid, &p));
        // NewEffects asked for IWMPEffects2, so mFx already is the second face and both effects
        // interfaces must give that same pointer.
        EXPECT_EQ((void*) mFx, p);
        if (p != nullptr)
            static_cast<IUnknown*>(p)->Release();
    }
    EXPECT_NE(first, (void*) mFx);

    // IWMPEvents is refused although the object can be advised as a sink, which agrees with the
    // CONNECT_E_CANNOTCONNECT case in CoreConnectionTest. The last entry is the object's class
    // identifier, which must not pass for an interface.
    const IID* others[] = {&__uuidof(IWMPEvents), &IID_IClassFactory, &IID_IConnectionPointContainer,
                           &__uuidof(IWMPCore), &CLSID_Nebulon_WMP};
    for (const IID* iid : others) {
        // Starting from a non-null marker proves that the refusal itself stores null.
        void* p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(E_NOINTERFACE, mFx->QueryInterface(*iid, &p));
        EXPECT_EQ(nullptr, p);
    }
}

TEST_F(EffectsObjectTest, CapabilitiesTitleAndTheOnePreset)
{
    DWORD caps = 0xFFFF;
    EXPECT_EQ(S_OK, mFx->GetCapabilities(&caps));
    EXPECT_EQ(1u, caps);   // can go full screen; no property page, not windowed-only
    EXPECT_EQ(E_POINTER, mFx->GetCapabilities(nullptr));

    BSTR title = nullptr;
    EXPECT_EQ(S_OK, mFx->GetTitle(&title));
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(std::wstring(L"Polar Lights"), std::wstring(title));
    // The comparison above stops at the first null character, while SysStringLen reads the stored
    // length: 5 + 1 + 6 = 12, with no terminator counted in.
    EXPECT_EQ(12u, SysStringLen(title));
    SysFreeString(title);
    // Nowhere to store it: refused rather than written through null.
    EXPECT_EQ(E_POINTER, mFx->GetTitle(nullptr));

    LONG count = 0;
    EXPECT_EQ(S_OK, mFx->GetPresetCount(&count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(E_POINTER, mFx->GetPresetCount(nullptr));

    const struct {
        LONG preset;
        HRESULT want;
        const wchar_t* title;
    } presets[] = {
        {0, S_OK, L"Polar Lights"},
        {1, E_INVALIDARG, nullptr},
        {-1, E_INVALIDARG, nullptr},
        {5, E_INVALIDARG, nullptr},
    };
    for (const auto& p : presets) {
        SCOPED_TRACE(p.preset);
        // Unlike a refused QueryInterface, a refused preset index leaves the caller's variable
        // alone, so the marker has to survive.
        BSTR got = reinterpret_cast<BSTR>(0x1);
        EXPECT_EQ(p.want, mFx->GetPresetTitle(p.preset, &got));
        if (p.title != nullptr) {
            ASSERT_NE(nullptr, got);
            EXPECT_EQ(std::wstring(p.title), std::wstring(got));
            SysFreeString(got);
        } else {
            EXPECT_EQ(reinterpret_cast<BSTR>(0x1), got);   // nothing stored
        }
    }
    // A null pointer with the valid index is accepted here, whereas GetTitle answers E_POINTER.
    EXPECT_EQ(S_OK, mFx->GetPresetTitle(0, nullptr));

    // Every preset request resolves to the one preset, which stays current.
    const LONG requests[] = {5, -3, 0, 1};
    for (LONG r : requests) {
        SCOPED_TRACE(r);
        EXPECT_EQ(S_OK, mFx->SetCurrentPreset(r));
        // 99 is no possible answer, so reading 0 shows that the call stored it. For the request 5,
        // SetCurrentPreset still answers S_OK and the current preset then reads 0.
        LONG current = 99;
        EXPECT_EQ(S_OK, mFx->GetCurrentPreset(&current));
        EXPECT_EQ(0, current);
    }
    EXPECT_EQ(E_POINTER, mFx->GetCurrentPreset(nullptr));

    EXPECT_EQ(E_NOTIMPL, mFx->DisplayPropertyPage(mFrame));
    EXPECT_EQ(E_NOTIMPL, mFx->DisplayPropertyPage(nullptr));
    BSTR name = SysAllocString(L"Track");
    EXPECT_EQ(S_OK, mFx->MediaInfo(2, 44100, name));
    SysFreeString(name);
}

TEST_F(EffectsObjectTest, DispatchFaceAnswersFromTheTypeLibrary)
{
    IDispatch* disp = nullptr;
    ASSERT_EQ(S_OK, mFx->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));

    UINT count = 0;
    EXPECT_EQ(S_OK, disp->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);

    ITypeInfo* info = nullptr;
    ASSERT_EQ(S_OK, disp->GetTypeInfo(0, 0, &info));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(IID_INebulon_WMP, attr->guid));
    // The attributes belong to the type info that handed them out, so they go back before its last
    // reference does.
    info->ReleaseTypeAttr(attr);
    info->Release();
    info = reinterpret_cast<ITypeInfo*>(0x1);
    // GetTypeInfoCount said 1, so index 1 is the first one out of range. A failed call hands out
    // no reference, hence no Release afterwards.
    EXPECT_EQ(DISP_E_BADINDEX, disp->GetTypeInfo(1, 0, &info));

    // No member has a name or a dispatch identifier.
    const wchar_t* names[] = {L"Render", L"GetTitle", L"anything"};
    for (const wchar_t* n : names) {
        SCOPED_TRACE(Narrow(n));
        LPOLESTR name = const_cast<LPOLESTR>(n);
        // The marker shows that DISPID_UNKNOWN is written even though the lookup fails.
        DISPID id = 1234;
        EXPECT_EQ(DISP_E_UNKNOWNNAME, disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
        EXPECT_EQ(DISPID_UNKNOWN, id);
    }
    // DISPID_VALUE is 0, the default member, so even that one has to be missing.
    const DISPID ids[] = {DISPID_VALUE, 1, 42};
    for (DISPID id : ids) {
        SCOPED_TRACE(id);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(DISP_E_MEMBERNOTFOUND, disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                                     nullptr));
    }
    disp->Release();
}

// With no engine installed the object still answers every player call normally.
TEST_F(EffectsObjectTest, WithoutAnEngineEveryCallAnswersAsUsual)
{
    FakeCore* core = FakeCore::New();
    core->mPlayState = wmppsPlaying;
    TimedLevel block = Levels(128, 128, 0, 0);
    EXPECT_EQ(S_OK, mFx->SetCore(core));
    EXPECT_EQ(S_OK, mFx->Create(mVis));
    EXPECT_EQ(S_OK, mFx->RenderWindowed(&block, TRUE));
    PumpFor(250);
    EXPECT_EQ(S_OK, mFx->NotifyNewMedia(nullptr));
    // S_FALSE leaves the message to the caller, and the 5 must still be there because an unhandled
    // message stores no result.
    LRESULT result = 5;
    EXPECT_EQ(S_FALSE, mFx->OnWindowMessage(WM_KEYDOWN, 'A', 0, &result));
    EXPECT_EQ(5, result);
    EXPECT_EQ(S_OK, mFx->GoFullscreen(TRUE));
    EXPECT_EQ(S_OK, mFx->RenderFullScreen(&block));
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect = {0, 0, 50, 40};
    EXPECT_EQ(S_OK, mFx->Render(&block, dc, &rect));
    // Without a rectangle nothing is drawn.
    EXPECT_EQ(E_POINTER, mFx->Render(&block, dc, nullptr));
    EXPECT_EQ(S_OK, mFx->Destroy());
    // The advised connection holds a reference of its own. Dropping it here is what lets the
    // Release below return 0; with the core still connected it would return 1.
    EXPECT_EQ(S_OK, mFx->SetCore(nullptr));
    mLeft.clear();
    EXPECT_EQ(0u, mFx->Release());
    EXPECT_EQ(S_OK, CanUnloadNow());
    // The host's redraw timer (running without an engine) must not outlive it.
    PumpFor(250);
    MSG msg;
    // mVis belongs to the fixture and is still open after the object has gone, so a timer left
    // running on it could still show up here.
    EXPECT_FALSE(PeekMessageW(&msg, mVis, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    DeleteDC(dc);
    // What remains is the test's own reference from FakeCore::New; a higher count would mean the
    // object had kept the core.
    EXPECT_EQ(1, core->RefCount());
    core->Release();
}

}  // namespace
