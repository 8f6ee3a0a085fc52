// CNebulon_WMP: the effects object Media Player and Media Center create through the
// class object when the user picks the visualization. Two faces: INebulon_WMP/IDispatch
// (also its IUnknown, answered from the embedded type library) and one table serving
// IWMPEffects and IWMPEffects2. It keeps the player's window and core and forwards
// everything else to the process's one shared WMPVisualHost. Called on the thread that
// created it (apartment model).
#pragma once

#include <windows.h>
#include <ocidl.h>

#include "NebulonWMP.h"
#include "WMPInterfaces.h"

class WMPVisualHost;

class CNebulon_WMP : public INebulon_WMP, public IWMPEffects2 {
public:
    // The class object's CreateInstance after its checks: a new object (aggregated when
    // inOuter is given, then only IUnknown is asked for), queried for inIID.
    static HRESULT CreateInstance(IUnknown* inOuter, REFIID inIID, void** outObject);

    // IUnknown of both faces: through the controlling unknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch, from the type library's description of INebulon_WMP.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* outCount) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT inIndex, LCID inLocale, ITypeInfo** outInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID inIID, LPOLESTR* inNames, UINT inCount, LCID inLocale,
                                            DISPID* outIDs) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID inID, REFIID inIID, LCID inLocale, WORD inFlags,
                                     DISPPARAMS* ioParams, VARIANT* outResult, EXCEPINFO* outException,
                                     UINT* outArgError) override;

    // IWMPEffects
    HRESULT STDMETHODCALLTYPE Render(TimedLevel* inLevels, HDC inDC, RECT* inRect) override;
    HRESULT STDMETHODCALLTYPE MediaInfo(LONG inChannels, LONG inSampleRate, BSTR inTitle) override;
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* outCapabilities) override;
    HRESULT STDMETHODCALLTYPE GetTitle(BSTR* outTitle) override;
    HRESULT STDMETHODCALLTYPE GetPresetTitle(LONG inPreset, BSTR* outTitle) override;
    HRESULT STDMETHODCALLTYPE GetPresetCount(LONG* outCount) override;
    HRESULT STDMETHODCALLTYPE SetCurrentPreset(LONG inPreset) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPreset(LONG* outPreset) override;
    HRESULT STDMETHODCALLTYPE DisplayPropertyPage(HWND inOwner) override;
    HRESULT STDMETHODCALLTYPE GoFullscreen(BOOL inFullscreen) override;
    HRESULT STDMETHODCALLTYPE RenderFullScreen(TimedLevel* inLevels) override;

    // IWMPEffects2
    HRESULT STDMETHODCALLTYPE SetCore(IWMPCore* inCore) override;
    HRESULT STDMETHODCALLTYPE Create(HWND inParent) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE NotifyNewMedia(IWMPMedia* inMedia) override;
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT inMsg, WPARAM inWParam, LPARAM inLParam,
                                              LRESULT* outResult) override;
    HRESULT STDMETHODCALLTYPE RenderWindowed(TimedLevel* inLevels, BOOL inRequiredRender) override;

private:
    // The object's own IUnknown: counts references and answers QueryInterface. It is what
    // an aggregating outer object holds; without one the faces delegate to it.
    class Inner : public IUnknown {
    public:
        explicit Inner(CNebulon_WMP* inOwner) : mOwner(inOwner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        CNebulon_WMP* mOwner;
    };

    explicit CNebulon_WMP(IUnknown* inOuter);
    virtual ~CNebulon_WMP();   // after the COM slots of both tables, so their layout is untouched
    CNebulon_WMP(const CNebulon_WMP&) = delete;
    CNebulon_WMP& operator=(const CNebulon_WMP&) = delete;

    // Destroy, the host reference, the module lock, then the player's objects.
    void FinalRelease();
    // The engine's play-state code for the core's current state.
    long QueryPlayState();
    // The type library's description of INebulon_WMP, loaded on first use.
    HRESULT TypeInfo(ITypeInfo** outInfo);

    volatile LONG     mRefCount;
    HWND              mParentWind;
    WMPVisualHost*    mHost;
    IWMPCore*         mCore;
    IConnectionPoint* mEventsCP;
    DWORD             mEventsCookie;

    Inner             mInner;
    IUnknown*         mOuter;       // the controlling unknown: the aggregating object or &mInner
    bool              mAggregated;
    ITypeInfo*        mTypeInfo;
};
