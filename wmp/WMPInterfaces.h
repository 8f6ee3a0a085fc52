// Media Player's visualization interfaces that the mingw headers lack: the effects
// interfaces the player calls, the audio block it hands over and the picture object of
// an item's embedded cover art. Written from the published layouts; IWMPCore,
// IWMPMedia, IWMPMedia3 and IWMPEvents come from <wmp.h>.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <stddef.h>
#include <wmp.h>

// One block of audio levels as the player publishes it: per channel 1024 spectrum bytes
// and 1024 waveform bytes (signed samples stored as 0-255, 128 = silence).
struct TimedLevel {
    unsigned char frequency[2][1024];
    unsigned char waveform[2][1024];
    int           state;
    __int64       timeStamp;
};
static_assert(offsetof(TimedLevel, frequency) == 0, "TimedLevel layout");
static_assert(offsetof(TimedLevel, waveform) == 2048, "TimedLevel layout");
static_assert(offsetof(TimedLevel, state) == 4096, "TimedLevel layout");
static_assert(offsetof(TimedLevel, timeStamp) == 4104, "TimedLevel layout");
static_assert(sizeof(TimedLevel) == 4112, "TimedLevel layout");

// Capability flag of IWMPEffects::GetCapabilities.
constexpr DWORD EFFECT_CANGOFULLSCREEN = 0x1;

// {D3984C13-C3CB-48E2-8BE5-5168340B4F35}
extern "C" const IID IID_IWMPEffects;
// {695386EC-AA3C-4618-A5E1-DD9A8B987632}
extern "C" const IID IID_IWMPEffects2;
// {5C29BBE0-F87D-4C45-AA28-A70F0230FFA9}
extern "C" const IID IID_IWMPMetadataPicture;

struct IWMPEffects : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Render(TimedLevel* pLevels, HDC hdc, RECT* prc) = 0;
    virtual HRESULT STDMETHODCALLTYPE MediaInfo(LONG lChannelCount, LONG lSampleRate, BSTR bstrTitle) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* pdwCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* bstrTitle) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPresetTitle(LONG nPreset, BSTR* bstrPresetTitle) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPresetCount(LONG* pnPresetCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentPreset(LONG nPreset) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPreset(LONG* pnPreset) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisplayPropertyPage(HWND hwndOwner) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoFullscreen(BOOL fFullScreen) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFullScreen(TimedLevel* pLevels) = 0;
};

struct IWMPEffects2 : public IWMPEffects {
    virtual HRESULT STDMETHODCALLTYPE SetCore(IWMPCore* pPlayer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(HWND hwndParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyNewMedia(IWMPMedia* pMedia) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM WParam, LPARAM LParam,
                                                      LRESULT* plResultParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderWindowed(TimedLevel* pData, BOOL fRequiredRender) = 0;
};

struct IWMPMetadataPicture : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_mimeType(BSTR* pbstrMimeType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_pictureType(BSTR* pbstrPictureType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_description(BSTR* pbstrDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR* pbstrURL) = 0;
};
