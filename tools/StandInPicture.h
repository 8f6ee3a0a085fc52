// The embedded picture of the stand-in Media Player's item ("WM/Picture"): it tells where
// the picture's bytes are, as a file:/// URL of a local file, the way the player serves
// an item's picture.
#pragma once

#include <windows.h>

#include <string>

#include "WMPInterfaces.h"

class StandInPicture : public IWMPMetadataPicture {
public:
    StandInPicture(const std::wstring& inURL, const std::wstring& inMimeType) : mURL(inURL), mMimeType(inMimeType) {}
    LONG References() const { return mRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&mRefs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&mRefs); }   // owned by the item

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* outCount) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_mimeType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_pictureType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_description(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* outText) override;

    // file:///C:/folder/name.png for a Windows path.
    static std::wstring FileURL(const std::wstring& inNativePath);

private:
    LONG         mRefs = 1;
    std::wstring mURL;
    std::wstring mMimeType;
};
