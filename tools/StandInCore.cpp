/*
 * Answers COM interface queries and the play state for the core object. One pointer serves
 * IUnknown, IDispatch and IWMPCore, and each successful query adds a reference that the caller has
 * to release.
 */
#include "StandInCore.h"

HRESULT STDMETHODCALLTYPE StandInCore::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) || IsEqualIID(inIID, __uuidof(IWMPCore))) {
        *outObject = static_cast<IWMPCore*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE StandInCore::GetTypeInfoCount(UINT* outCount)
{
    if (outCount == nullptr)
        return E_POINTER;
    *outCount = 0;
    // Zero type infos agrees with GetTypeInfo, which returns E_NOTIMPL.
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInCore::get_playState(WMPPlayState* outState)
{
    if (outState == nullptr)
        return E_POINTER;
    *outState = mPlaying ? wmppsPlaying : wmppsStopped;
    return S_OK;
}
