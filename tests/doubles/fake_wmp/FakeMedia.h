// A media item of the fake player: an IWMPMedia3 with text attributes, a source
// location and, when a test gives one, an embedded picture (an IWMPMetadataPicture).
// Both count their references and hand out their strings through BSTRLedger, so a
// test sees every interface or string the host keeps; both log what they were asked.
#pragma once

#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "WMPInterfaces.h"

// The published identifiers, written out here so that the fakes answer only what the
// player's objects answer.
extern const IID kFakeIID_IWMPMedia;
extern const IID kFakeIID_IWMPMedia3;
extern const IID kFakeIID_IWMPMetadataPicture;

class FakePicture : public IWMPMetadataPicture {
public:
    // A null URL: get_URL fails and gives no string.
    explicit FakePicture(const wchar_t* inURL);
    virtual ~FakePicture() {}

    long refs = 1;
    int urlCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--refs; }   // owned by the test

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_mimeType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_pictureType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_description(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* outURL) override;

private:
    bool mHasURL;
    std::wstring mURL;
};

class FakeMedia : public IWMPMedia3 {
public:
    FakeMedia() {}
    virtual ~FakeMedia() {}

    // What the item holds. An attribute that is not set gives no string and E_FAIL.
    std::map<std::wstring, std::wstring> attributes;
    bool hasSource = false;
    std::wstring source;
    bool answersMedia3 = true;          // QueryInterface for IWMPMedia3 succeeds
    // "WM/Picture": the object handed out (AddRef'ed), or null for none.
    IDispatch* picture = nullptr;
    VARTYPE pictureType = VT_DISPATCH;  // another type gives a VT_I4 value instead
    HRESULT pictureResult = S_OK;
    // Text attributes answer with this result code (their string is still given).
    HRESULT textResult = S_OK;

    long refs = 1;
    std::vector<std::wstring> asked;    // getItemInfo names in order
    std::vector<std::wstring> askedByType;
    int sourceCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--refs; }   // owned by the test

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IWMPMedia
    HRESULT STDMETHODCALLTYPE get_isIdentical(IWMPMedia*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* outURL) override;
    HRESULT STDMETHODCALLTYPE get_name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_markerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerTime(LONG, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_duration(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_durationString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_attributeCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getAttributeName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR inName, BSTR* outValue) override;
    HRESULT STDMETHODCALLTYPE setItemInfo(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfoByAtom(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isMemberOf(IWMPPlaylist*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isReadOnlyItem(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

    // IWMPMedia2
    HRESULT STDMETHODCALLTYPE get_error(IWMPErrorItem**) override { return E_NOTIMPL; }

    // IWMPMedia3
    HRESULT STDMETHODCALLTYPE getAttributeCountByType(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfoByType(BSTR inType, BSTR inLanguage, LONG inIndex, VARIANT* outValue) override;
};
