// CNebulon_WMP: the IWMPEffects and IWMPEffects2 methods, each forwarded to the shared
// host. RenderFullScreen and Destroy go through the object's own table.
#include "CNebulon_WMP.h"

#include <oleauto.h>

#include "WMPVisualHost.h"

namespace {

// ASCII only, 12 characters and the terminator: 13 units, well inside both buffers below.
const char kTitle[] = "Polar Lights";
const int kPresetTitleUnits = 63;   // at most 62 characters and the terminator
const int kTitleUnits = 64;

}  // namespace

HRESULT STDMETHODCALLTYPE CNebulon_WMP::Render(TimedLevel* inLevels, HDC inDC, RECT* inRect)
{
    long state = QueryPlayState();
    if (mHost == nullptr)
        return S_OK;
    // Audio goes in before the rectangle is checked, so a call that ends in E_POINTER has still
    // updated the levels.
    mHost->UpdateAudio(state, inLevels);
    // Without a rectangle there is nothing to hand the engine.
    if (inRect == nullptr)
        return E_POINTER;
    BFRect rect = {inRect->left, inRect->top, inRect->right, inRect->bottom};
    // The first DC creates the engine instance if there is none. When the host already holds this
    // DC and rectangle it returns without drawing; otherwise it gives up a window in use before it
    // switches to the DC.
    mHost->RenderToDC(rect, inDC);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::MediaInfo(LONG inChannels, LONG inSampleRate, BSTR inTitle)
{
    (void) inChannels;
    (void) inSampleRate;
    (void) inTitle;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetCapabilities(DWORD* outCapabilities)
{
    if (outCapabilities == nullptr)
        return E_POINTER;
    *outCapabilities = EFFECT_CANGOFULLSCREEN;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetTitle(BSTR* outTitle)
{
    if (outTitle == nullptr)
        return E_POINTER;
    wchar_t title[kTitleUnits];
    // Length -1 converts the terminator too, so the result is a complete string; a return of 0
    // means failure and leaves an empty title.
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, kTitle, -1, title, kTitleUnits) == 0)
        title[0] = 0;
    *outTitle = SysAllocString(title);
    return *outTitle != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Preset 0 is the one valid index. A null outTitle is accepted: the string is made and freed, and
// the result still tells whether the title converted.
HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetPresetTitle(LONG inPreset, BSTR* outTitle)
{
    if (inPreset != 0)
        return E_INVALIDARG;
    wchar_t title[kPresetTitleUnits];
    if (MultiByteToWideChar(CP_UTF8, 0, kTitle, -1, title, kPresetTitleUnits) == 0)
        title[0] = 0;
    BSTR str = SysAllocString(title);
    if (outTitle != nullptr)
        *outTitle = str;
    else
        SysFreeString(str);
    return title[0] != 0 ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetPresetCount(LONG* outCount)
{
    if (outCount == nullptr)
        return E_POINTER;
    *outCount = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::SetCurrentPreset(LONG inPreset)
{
    LONG count = 0;
    GetPresetCount(&count);
    // Upper bound first, then lower: with a count of 1, both 5 and -3 end as 0, and a count of 0
    // would give -1 here and 0 below.
    if (inPreset >= count)
        inPreset = count - 1;
    if (inPreset < 0)
        inPreset = 0;
    // The one preset is always current.
    if (mHost != nullptr)
        mHost->SetPreset(inPreset);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetCurrentPreset(LONG* outPreset)
{
    if (outPreset == nullptr)
        return E_POINTER;
    *outPreset = mHost != nullptr ? mHost->Preset() : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::DisplayPropertyPage(HWND inOwner)
{
    (void) inOwner;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GoFullscreen(BOOL inFullscreen)
{
    // Takes effect at the host's next window hand-over.
    if (mHost != nullptr)
        mHost->SetPlayerFullscreen(inFullscreen != FALSE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::RenderFullScreen(TimedLevel* inLevels)
{
    // FALSE asks for no extra refresh: the call passes on the window and the audio only.
    return static_cast<IWMPEffects2*>(this)->RenderWindowed(inLevels, FALSE);
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::Create(HWND inParent)
{
    // Output already in our window moves at once; otherwise the next RenderWindowed
    // hands the new window over.
    if (mHost != nullptr && mParentWind != nullptr && mParentWind == mHost->OutputWindow())
        mHost->SetOutputWindow(inParent);
    // Stored only after the comparison above, which needs the previous window.
    mParentWind = inParent;
    return S_OK;
}

// Create(nullptr) takes output off our window if it is there and clears mParentWind, so a second
// Destroy does nothing.
HRESULT STDMETHODCALLTYPE CNebulon_WMP::Destroy()
{
    if (mParentWind != nullptr)
        static_cast<IWMPEffects2*>(this)->Create(nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::NotifyNewMedia(IWMPMedia* inMedia)
{
    if (mHost != nullptr)
        mHost->NewMedia(inMedia);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::OnWindowMessage(UINT inMsg, WPARAM inWParam, LPARAM inLParam,
                                                        LRESULT* outResult)
{
    // Without a host, outResult is left unwritten.
    if (mHost == nullptr)
        return S_FALSE;
    return mHost->OnWindowMessage(inMsg, inWParam, inLParam, outResult);
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::RenderWindowed(TimedLevel* inLevels, BOOL inRequiredRender)
{
    if (mHost == nullptr)
        return S_OK;
    // Cheap to repeat: the host returns at once while the window is the same and no DC is in use.
    // After Render has switched to a DC, this brings output back to mParentWind.
    mHost->SetOutputWindow(mParentWind);
    long state = QueryPlayState();
    mHost->UpdateAudio(state, inLevels);
    // Frames come from the host's redraw timer; this only asks for a full one.
    if (inRequiredRender)
        mHost->RequestRefresh();
    return S_OK;
}
